// Specifier plists into specifiers, and the list controller's sections and look-ups.
#include "ListController.h"
#include "Specifier.h"
#include "SpecifierPlist.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "uikit/IndexPath.h"

#include <gtest/gtest.h>

#include <limits>

namespace ps {
namespace {

using ns::str;

// Shortens the dictionary literals that stand for plist rows.
Id row(ns::Dictionary::Map m) { return ns::dictionary(std::move(m)); }

// Goes through fromValue without a localizer, so these tests need no files and see labels as
// written. The error is dropped here; tests of failing input call fromValue themselves.
std::vector<Ref<Specifier>> load(const std::vector<Id>& items, const Id& target = nullptr) {
    auto r = SpecifierPlist::fromValue(ns::dictionary({{"items", ns::array(items)}}), target);
    std::vector<Ref<Specifier>> out;
    for (const Id& s : objc::cast<ns::Array>(r.specifiers)->items()) out.push_back(objc::cast<Specifier>(s));
    return out;
}

TEST(SpecifierPlist, RowsBecomeSpecifiersWithEveryEntryKept) {
    auto specs = load({
        row({{"cell", str("PSGroupCell")}, {"label", str("Group")}}),
        row({{"cell", str("PSSwitchCell")}, {"label", str("On")}, {"key", str("on")}, {"ZKSubPrefs", str("Sub")}}),
        row({{"cell", str("PSLinkCell")}, {"label", str("Open")}, {"detail", str("PSListController")}}),
        row({{"cell", str("PSButtonCell")}, {"label", str("Go")}, {"action", str("go:")}}),
        str("not a row"),
        row({{"cell", str("PSNoSuchCell")}, {"label", str("Odd")}, {"detail", str("NoSuchClass")}}),
        row({{"label", str("Plain")}}),
    });
    // An assertion that stops the test, since the lines below index up to 5. Seven items less the
    // string make six, so from there on the positions shift: specs[4] is the PSNoSuchCell row and
    // specs[5] the one without a cell.
    ASSERT_EQ(specs.size(), 6u) << "the item that is no dictionary is skipped";
    EXPECT_EQ(specs[0]->cellType(), PSGroupCell);
    EXPECT_EQ(specs[1]->cellType(), PSSwitchCell);
    EXPECT_TRUE(ns::equals(specs[1]->propertyForKey(str("ZKSubPrefs")), "Sub")) << "unknown entries reach the properties";
    // Neither accessor is in the plist: the row gets them because showsValue is true for a switch.
    EXPECT_EQ(specs[1]->getter(), objc::sel("readPreferenceValue:"));
    EXPECT_EQ(specs[1]->setter(), objc::sel("setPreferenceValue:specifier:"));
    // Resolves only because the class is already registered with the runtime when the test runs.
    EXPECT_EQ(specs[2]->detailControllerClass(), Id(objc::getClass("PSListController")));
    EXPECT_EQ(specs[2]->getter(), nullptr) << "a link row shows no value";
    EXPECT_EQ(specs[3]->action(), objc::sel("go:"));
    EXPECT_EQ(specs[4]->cellType(), PSStaticTextCell) << "an unknown cell is static text";
    // The class name cannot be looked up, which costs the row its detail but not its place in the
    // list.
    EXPECT_FALSE(specs[4]->detailControllerClass());
    EXPECT_EQ(specs[5]->cellType(), PSStaticTextCell);
    EXPECT_TRUE(ns::equals(specs[5]->name(), "Plain"));
}

// A selection list's titles by value: the short title first where there is one, a value that is
// not offered has none, and values beyond the titles are not offered at all.
TEST(SpecifierPlist, ASelectionListPairsValuesWithTitlesByPosition) {
    // Numbers and a string are mixed on purpose, with four values to three titles and one short
    // title, so that each list ends at a different position.
    auto values = ns::array({ns::integer(0), ns::integer(1), str("two"), ns::integer(3)});
    auto specs = load({
        row({{"cell", str("PSLinkListCell")}, {"label", str("Speed")}, {"validValues", values},
             {"validTitles", ns::array({str("Slow"), str("Normal"), str("Fast")})}, {"shortTitles", ns::array({str("S")})}}),
        row({{"cell", str("PSTableCell")}, {"label", str("Plain")}, {"action", str("go:")}}),
    });
    ASSERT_EQ(specs.size(), 2u);
    // The real 1.0 finds the integer 1, as numbers compare by value, while the string "1" finds
    // nothing. Value 3 is among the values, at index 3, but the titles end at index 2, so it has
    // none; 7 is not among them at all. An empty value is answered before the search.
    const struct {
        Id value;
        bool preferShort;
        const char* title; // nullptr: none
    } cases[] = {
        {ns::integer(0), true, "S"},      {ns::integer(0), false, "Slow"}, {ns::integer(1), true, "Normal"},
        {str("two"), true, "Fast"},       {ns::real(1.0), false, "Normal"}, {ns::integer(3), true, nullptr},
        {ns::integer(7), true, nullptr},  {str("1"), true, nullptr},       {Id(), true, nullptr},
    };
    for (const auto& c : cases) {
        Id title = specs[0]->titleForValue(c.value, c.preferShort);
        if (c.title) EXPECT_TRUE(ns::equals(title, c.title)) << (c.value ? c.value->description() : "none");
        else EXPECT_FALSE(title) << (c.value ? c.value->description() : "none");
    }
    EXPECT_EQ(specs[1]->cellType(), PSStaticTextCell) << "the plain cell";
    EXPECT_EQ(specs[1]->action(), objc::sel("go:"));
    // Without "validValues" the loader does not call setValues, so the row offers no choices.
    EXPECT_FALSE(specs[1]->values());
}

TEST(SpecifierPlist, AnOpenStepPlistIsLocalizedFromTheTableNamedLikeIt) {
    // Stands in for the device's file system: the files written below are found by load under the
    // same device paths.
    ns::test::TemporaryDeviceRoot device("specifier-plist");
    const std::string bundle = "/Library/PreferenceBundles/Other.bundle";
    // The old text form of a property list, in which simple words need no quotes. It is not XML or
    // binary, so this also covers load's promise to read other forms.
    ASSERT_TRUE(device.write(bundle + "/Prefs.plist",
                             "{ title = Title; items = ( { cell = PSGroupCell; label = Group; footerText = Footer; },"
                             " { cell = PSSwitchCell; label = Enabled; key = enabled; }, { cell = PSStaticTextCell; label = Untranslated; } ); }"));
    // The folder bears the language's English name, not its code, and must still be found for
    // "de-DE". "Untranslated" is left out of the table for the fallback check at the end. The
    // doubled backslash puts the escape for ß into the file itself, where the strings parser has
    // to decode it.
    ASSERT_TRUE(device.write(bundle + "/German.lproj/Prefs.strings",
                             "\"Title\" = \"Titel\"; Group = Gruppe; Footer = \"Fu\\U00dfzeile\"; Enabled = Aktiviert;"));
    // A second table with another title, so that a wrong choice of language shows up as "The
    // title".
    ASSERT_TRUE(device.write(bundle + "/en.lproj/Prefs.strings", "Title = \"The title\";"));
    // The language comes from the global preferences, so it has to be written before load picks a
    // table.
    ASSERT_TRUE(device.writePropertyList("/var/mobile/Library/Preferences/.GlobalPreferences.plist",
                                         ns::dictionary({{"AppleLanguages", ns::array({str("de-DE")})}})));
    auto r = SpecifierPlist::load(bundle, str("Prefs"), nullptr);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(ns::equals(r.title, "Titel"));
    auto specs = objc::cast<ns::Array>(r.specifiers);
    ASSERT_EQ(specs->count(), 3u);
    auto group = objc::cast<Specifier>(specs->objectAt(0)), row = objc::cast<Specifier>(specs->objectAt(1));
    // Read by message rather than by the C++ getter, which also checks that the selector is
    // registered.
    EXPECT_TRUE(ns::equals(objc::send<Id>(group, "name"), "Gruppe"));
    EXPECT_TRUE(ns::equals(group->property("footerText"), "Fußzeile"));
    EXPECT_TRUE(ns::equals(objc::send<Id>(row, "name"), "Aktiviert"));
    // The label exists twice, as the name and as a property, and both must be translated.
    EXPECT_TRUE(ns::equals(row->property("label"), "Aktiviert"));
    EXPECT_TRUE(ns::equals(row->property("key"), "enabled")) << "only texts shown are localized";
    // No entry in the German table: the text comes back as written, not empty and not from the
    // English table.
    EXPECT_TRUE(ns::equals(objc::send<Id>(specs->objectAt(2), "name"), "Untranslated"));
}

TEST(SpecifierPlist, OnlyPlainNamesAreLoaded) {
    // No device root is needed: these names are turned down before a path is built. They cover the
    // empty name, both dot names, and a slash after dots, in the middle and at the start.
    for (const char* bad : {"", ".", "..", "../Prefs", "a/b", "/abs"}) {
        EXPECT_FALSE(SpecifierPlist::isPlainName(bad)) << bad;
        auto r = SpecifierPlist::load("/Library/PreferenceBundles/X.bundle", str(bad), nullptr);
        EXPECT_FALSE(r.error.empty()) << bad;
        // The list is an empty array rather than none, so callers can count it even after a
        // failure.
        EXPECT_EQ(objc::cast<ns::Array>(r.specifiers)->count(), 0u);
    }
    EXPECT_TRUE(SpecifierPlist::isPlainName("Prefs"));
    // Dots within a name are fine; just the whole names "." and ".." are refused.
    EXPECT_TRUE(SpecifierPlist::isPlainName("More.Options"));
    // Fails at the type check, before the name is read as text.
    EXPECT_FALSE(SpecifierPlist::load("/x", nullptr, nullptr).error.empty()) << "a name that is no string";
}

TEST(SpecifierPlist, TopLevelsThatAreNoSpecifierListGiveNothing) {
    // The first, second and last are no dictionary at all. The third is one, but its "items" is a
    // string, so it fails at the second cast with the same error.
    for (const Id& top : {Id(), Id(ns::array()), Id(ns::dictionary({{"items", str("x")}})), Id(str("plist"))}) {
        auto r = SpecifierPlist::fromValue(top, nullptr);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(objc::cast<ns::Array>(r.specifiers)->count(), 0u);
    }
}

TEST(ListController, SectionsStartAtGroupsAndLookUpsAnswerNoneWhenAbsent) {
    // Made through the runtime by its registered name, the way a bundle would get one.
    Ref<ListController> pane = objc::cast<ListController>(objc::send<Id>(objc::getClass("PSListController"), "new"));
    // A row ahead of the first group forms section 0 without a heading. G1 opens section 1 with A
    // and B, and G2 opens section 2 with no rows, which makes three sections from two groups.
    auto specs = load({
        row({{"cell", str("PSStaticTextCell")}, {"label", str("Before")}}),
        row({{"cell", str("PSGroupCell")}, {"label", str("G1")}}),
        row({{"cell", str("PSSwitchCell")}, {"label", str("A")}}),
        row({{"cell", str("PSSwitchCell")}, {"label", str("B")}}),
        row({{"cell", str("PSGroupCell")}, {"label", str("G2")}}),
    });
    // The array takes plain object references, so the typed ones are copied into a vector of
    // those.
    std::vector<Id> items(specs.begin(), specs.end());
    // Set directly, so the pane needs no plist and no bundle.
    pane->specifiersIvar = ns::array(items);
    Id table = pane->table();
    EXPECT_EQ(objc::send<int64_t>(pane, "numberOfSectionsInTableView:", table), 3);
    EXPECT_EQ(objc::send<int64_t>(pane, "tableView:numberOfRowsInSection:", table, int64_t(1)), 2);
    EXPECT_EQ(objc::send<int64_t>(pane, "tableView:numberOfRowsInSection:", table, int64_t(2)), 0);

    auto path = objc::cast<ui::IndexPath>(pane->indexPathForSpecifier(specs[3]));
    ASSERT_TRUE(path);
    // B is at index 3 of the flat list but in section 1 at row 1: A is row 0, and the heading is
    // not counted.
    EXPECT_EQ(path->section(), 1);
    EXPECT_EQ(path->row(), 1);
    EXPECT_EQ(pane->specifierAtIndexPath(ui::IndexPath::make(0, 0)), Id(specs[0]));
    EXPECT_FALSE(pane->indexPathForSpecifier(specs[1])) << "a group heading is no row";
    // A new specifier equals none of the pane's, although it is of the right class.
    EXPECT_FALSE(pane->indexPathForSpecifier(objc::make<Specifier>()));
    EXPECT_FALSE(pane->specifierAtIndexPath(ui::IndexPath::make(5, 1)));
    // The list has indexes 0 to 4, so -1 and 9 lie on either side of it; both must give none
    // rather than read out of bounds.
    EXPECT_FALSE(pane->specifierAtIndex(-1));
    EXPECT_FALSE(pane->specifierAtIndex(9));
    // The largest 64-bit integer is what the platform calls NSNotFound. It is not -1, so a caller
    // that tests for a negative index would miss it.
    EXPECT_EQ(pane->indexOfSpecifier(objc::make<Specifier>()), std::numeric_limits<int64_t>::max());
    auto group = objc::cast<ns::Array>(pane->specifiersInGroup(1));
    // G1, A and B: the heading counts here, while the row count of the same section above is 2.
    ASSERT_EQ(group->count(), 3u);
    EXPECT_EQ(group->objectAt(0), Id(specs[1])) << "the group's own specifier first";
    // An absent group gives an empty array, unlike the single look-ups above, which give none.
    EXPECT_EQ(objc::cast<ns::Array>(pane->specifiersInGroup(7))->count(), 0u);
}

} // namespace
} // namespace ps

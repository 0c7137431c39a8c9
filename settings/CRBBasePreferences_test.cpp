// The base controller's values, writes and row states, driven through the settings host on the
// root pane (which names the master switch "enabled").
#include "PaneFixture.h"

#include "CRBBasePreferences.h"
#include "Classes.h"

#include "rt/Bridge.h"

#include "foundation/Array.h"
#include "foundation/Number.h"
#include "foundation/NotifyCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "uikit/Color.h"
#include "uikit/Label.h"
#include "uikit/TableView.h"

namespace corbelleprefs::test {

using objc::send;

namespace {

// Both constants are finished plist XML values, tags included, because the row dictionaries below
// take their entries in that form.
const std::string domain = "<string>com.velmaro.corbelle</string>";
const std::string note = "<string>test.changed</string>";

// Eight rows in two groups, one for each case the tests need: the master switch, a plain switch, a
// text field, a static row with neither key nor notification, a switch without a key and a switch
// without a notification. `masterDefault` is plist XML as well. The master row names "defaults" so
// that a write reaches the domain before the reload reads it back; without that entry the other
// rows would only follow on their next display.
std::string paneRows(const std::string& masterDefault = "<true/>") {
    return rowXml("PSGroupCell", "") +
           rowXml("PSSwitchCell", "Enabled",
                  {{"key", "<string>enabled</string>"}, {"default", masterDefault}, {"defaults", domain}, {"PostNotification", note}}) +
           rowXml("PSSwitchCell", "Other",
                  {{"key", "<string>other</string>"}, {"default", "<false/>"}, {"defaults", domain}, {"PostNotification", note}}) +
           rowXml("PSEditTextCell", "Title",
                  {{"key", "<string>title</string>"}, {"default", "<string>x</string>"}, {"defaults", domain},
                   {"PostNotification", note}}) +
           rowXml("PSGroupCell", "Second") + rowXml("PSStaticTextCell", "Plain") +
           rowXml("PSSwitchCell", "Keyless", {{"PostNotification", "<string>keyless.changed</string>"}}) +
           rowXml("PSSwitchCell", "Silent", {{"key", "<string>silent</string>"}, {"defaults", domain}});
}

class Base : public PaneFixture {
protected:
    // The plist has to be in the bundle before the pane opens. Values a test wants to find already
    // stored must likewise be written before this call.
    void open(const std::string& rows = paneRows()) {
        writeBundleFile("Prefs.plist", plistWithItems(rows));
        pane = openRoot();
    }
    // Sends `selector` with a flag and the specifier of `key` to the pane.
    void enable(bool on, const std::string& key) {
        // The pane looks the key up among its specifiers first, so a key that no row has changes
        // nothing.
        send<void>(pane, "enable:cellWithKey:", on, Id(ns::str(key)));
    }
    // The keys in the order their rows were disabled. A row without a key still takes its place,
    // as an empty string, so the length of the result is the number of disabled rows.
    std::vector<std::string> disabledKeys() {
        std::vector<std::string> out;
        auto list = objc::cast<ns::Array>(send<Id>(pane, "disabledSpecifiers"));
        for (const Id& s : list->items())
            out.push_back(ns::text(send<Id>(s, "propertyForKey:", Id(ns::str("key")))));
        return out;
    }
    Id pane;
};

TEST_F(Base, ValuesComeFromTheStoreElseFromThePlistDefault) {
    storeValue("enabled", ns::boolean(false)); // a stored false wins over a default true
    storeValue("title", ns::str("Mine"));
    open();
    EXPECT_EQ(row("enabled")["value"], false);
    // Nothing is stored for this row, so its plist default, false, is what shows.
    EXPECT_EQ(row("other")["value"], false);
    EXPECT_EQ(row("title")["value"], "Mine");
    host->set("enabled", "on");
    EXPECT_EQ(row("enabled")["value"], true);
}

TEST_F(Base, AChangeIsStoredSynchronisedAndAnnouncedByTheRowsNotification) {
    open();
    int posts = 0;
    uint64_t token = ns::NotifyCenter::darwin().addObserver("test.changed", [&](const std::string&) { ++posts; });
    host->set("other", "on");
    host->set("title", "Folders");
    // Delivery is asynchronous, so the run loop has to turn before the count can change. Two
    // changes were made under one name, but the test only waits for a first arrival, since Darwin
    // notifications of the same name may be merged.
    EXPECT_TRUE(pumpUntil([&] { return posts > 0; })) << "the row's PostNotification never arrived";
    EXPECT_TRUE(objc::cast<ns::Number>(storedValue("other"))->boolValue()) << "not on disk: the store was not synchronised";
    EXPECT_TRUE(ns::equals(storedValue("title"), "Folders"));
    ns::NotifyCenter::darwin().removeObserver(token);
}

TEST_F(Base, RowsWithoutKeyOrNotificationDoWhatTheyCanAndNothingElse) {
    open();
    std::vector<std::string> seen;
    auto& center = ns::NotifyCenter::darwin();
    uint64_t a = center.addObserver("keyless.changed", [&](const std::string& n) { seen.push_back(n); });
    uint64_t b = center.addObserver("test.changed", [&](const std::string& n) { seen.push_back(n); });
    // The sentinel is posted last. Once it arrives, a notification wrongly posted by the "silent"
    // row would have been seen too, so its absence can be checked without waiting for a timeout.
    uint64_t c = center.addObserver("sentinel", [&](const std::string& n) { seen.push_back(n); });

    // With no key to search by, this row can only be found through its name.
    Id keyless = nullptr;
    auto all = objc::cast<ns::Array>(send<Id>(pane, "specifiers"));
    for (const Id& s : all->items())
        if (ns::equals(send<Id>(s, "name"), "Keyless")) keyless = s;
    send<void>(pane, "setPreferenceValue:specifier:", Id(ns::boolean(true)), keyless);
    host->set("silent", "on");
    center.post("sentinel");
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty() && seen.back() == "sentinel"; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"keyless.changed", "sentinel"}))
        << "the key-less row announces; the row without PostNotification does not";
    EXPECT_TRUE(objc::cast<ns::Number>(storedValue("silent"))->boolValue());
    EXPECT_FALSE(storedValue("")) << "a row without key stores nothing";
    for (uint64_t t : {a, b, c}) center.removeObserver(t);
}

TEST_F(Base, TheMasterSwitchGreysOutEveryOtherRowAtOnceAndBack) {
    open();
    host->set("enabled", "off");
    for (const auto& r : nlohmann::json(show()["rows"])) {
        // Group headings have no enabled state, so they are left out of the comparison.
        if (r["cell"] == "PSGroupCell") continue;
        // True is expected for the switch's own row and false for the others: it must stay usable,
        // or the user could not turn the pane back on.
        EXPECT_EQ(r["enabled"], r["key"] == "enabled") << r.dump();
    }
    EXPECT_EQ(row("title")["textFieldAlpha"], 0.4);
    EXPECT_EQ(row("other")["controlEnabled"], false);
    EXPECT_THROW(host->set("other", "on"), sim::SettingsError) << "a greyed-out row takes no change";

    host->set("enabled", "on");
    for (const auto& r : nlohmann::json(show()["rows"]))
        if (r["cell"] != "PSGroupCell") {
            EXPECT_EQ(r["enabled"], true) << r.dump();
        }
    EXPECT_EQ(row("title")["textFieldAlpha"], 1.0);
    EXPECT_EQ(row("other")["controlEnabled"], true);
}

TEST_F(Base, DisabledSpecifiersHoldEachOnceAndWaitForTheMasterSwitch) {
    open();
    enable(false, "other");
    // The second call must not add the specifier again; a duplicate would leave one entry behind
    // after a single removal.
    enable(false, "other");
    EXPECT_EQ(disabledKeys(), std::vector<std::string>{"other"});
    EXPECT_EQ(row("other")["enabled"], false);

    host->set("enabled", "off");
    // With the master switch off, this only takes the row off the list. The cell is then displayed
    // again, but the master switch is looked at before the list, so the row stays grey.
    enable(true, "other");
    EXPECT_TRUE(disabledKeys().empty());
    EXPECT_EQ(row("other")["enabled"], false) << "greyed out until the master switch is on";
    // The reverse case: a row disabled while everything is grey shows no change now, but must
    // still be grey when the switch returns.
    enable(false, "title");
    host->set("enabled", "on");
    EXPECT_EQ(row("other")["enabled"], true);
    EXPECT_EQ(row("title")["enabled"], false) << "back to what disabledSpecifiers says";
}

TEST_F(Base, GroupSpecifiersAreNeverEnabledOrDisabled) {
    open();
    Id group = send<Id>(pane, "specifierAtIndex:", int64_t(0));
    ASSERT_EQ(send<int64_t>(group, "cellType"), 0);
    // Keeps the log as it stands, so that only the text added by the two calls below is searched.
    const std::string before = logText();
    send<void>(pane, "enable:cellWithSpecifier:", false, group);
    send<void>(pane, "enableAllCells:except:", false, Id(ns::str("enabled")));
    // Of eight specifiers, two are groups and one is the exception, which leaves five. The two
    // empty strings are the "Plain" and "Keyless" rows, in plist order.
    EXPECT_EQ(disabledKeys(), (std::vector<std::string>{"other", "title", "", "", "silent"}))
        << "every row but the exception and the groups";
    const std::string added = logText().substr(before.size());
    EXPECT_EQ(added.find(group->description()), std::string::npos) << "a group is not even logged";
}

TEST_F(Base, SetCellEnabledWithTheCellsOwnStateTouchesNothing) {
    open();
    Id table = send<Id>(pane, "table");
    Id cell = send<Id>(table, "cellForRowAtIndexPath:", send<Id>(pane, "indexPathForSpecifier:", specifierWithKey("other")));
    Id label = send<Id>(cell, "textLabel");
    // Puts the label out of step with its cell on purpose. The method compares only the cell's
    // interaction flag and returns early when it already matches, so a label that stays disabled
    // proves that nothing was touched.
    send<void>(label, "setEnabled:", false); // a state the interaction flag does not record
    send<void>(pane, "setCell:enabled:", cell, true);
    EXPECT_FALSE(send<bool>(label, "isEnabled")) << "the interaction flag already said enabled";
    send<void>(pane, "setCell:enabled:", Id(), false); // none is ignored
}

TEST_F(Base, HeaderColourLaidAt85PercentOverWhiteShowsTheGivenColour) {
    open();
    struct Case {
        double in, out;
    } cases[] = {{1.0, 1.0}, {0.15, 0.0}, {0.0, -0.15 / 0.85}};
    // With opacity 0.85 the result is (in - 0.15) / 0.85: 1.0 gives 1.0, 0.15 gives 0, and 0.0
    // gives about -0.176. The negative value must come through, because the components are not
    // clamped.
    for (const auto& c : cases) {
        Id got = send<Id>(pane, "getHeaderColorFromColor:", Id(ui::Color::white(c.in, 1)));
        auto color = objc::cast<ui::Color>(got);
        ASSERT_TRUE(color);
        EXPECT_NEAR(color->red(), c.out, 1e-12) << c.in;
        EXPECT_NEAR(color->blue(), c.out, 1e-12) << c.in;
        EXPECT_EQ(color->alpha(), 1.0);
    }
    // Without a colour the components keep their starting value of 0, hence the same result as for
    // black.
    auto none = objc::cast<ui::Color>(send<Id>(pane, "getHeaderColorFromColor:", Id()));
    EXPECT_NEAR(none->green(), -0.15 / 0.85, 1e-12) << "a colour that cannot be read counts as black";
}

TEST_F(Base, AMissingOrBrokenPrefsPlistGivesAnEmptyPane) {
    const std::pair<const char*, std::string> cases[] = {
        {"missing", ""},
        {"corrupt", "bplist00\x01\x02 not really"},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"items not an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>items</key><string>x</string></dict></plist>"},
    };
    for (const auto& [what, contents] : cases) {
        SCOPED_TRACE(what);
        // Each case starts without the plist of the case before; one with no contents leaves the
        // file absent.
        removeBundleFile("Prefs.plist");
        if (*contents.c_str()) writeBundleFile("Prefs.plist", contents);
        pane = openRoot();
        EXPECT_TRUE(show()["rows"].empty());
        EXPECT_EQ(show()["titleLabel"]["text"], "Corbelle");
        host->closeAll();
    }
    // Checked once after the loop, so it shows that a failed load was logged, not that each case
    // logged one.
    EXPECT_NE(logText().find("loadSpecifiersFromPlistName: Prefs"), std::string::npos);
}

TEST_F(Base, TheMasterSwitchsDefaultReadsAsABoolean) {
    const std::pair<const char*, bool> cases[] = {
        {"<true/>", true},  {"<false/>", false},          {"<string>YES</string>", true}, {"<string>nope</string>", false},
        {"<integer>0</integer>", false}, {"<array/>", false}, {"<dict/>", false},
    };
    for (const auto& [value, on] : cases) {
        SCOPED_TRACE(value);
        open(paneRows(value));
        // The default is observed through another row: when the master switch reads as off,
        // "other" is greyed out. An array or dictionary has no boolean reading and counts as off.
        EXPECT_EQ(row("other")["enabled"], on) << "nothing stored: the plist default decides";
        host->closeAll();
    }
    // This second row has no key, so it is looked up by its label.
    open(rowXml("PSSwitchCell", "Enabled", {{"key", "<string>enabled</string>"}}) + rowXml("PSSwitchCell", "Other"));
    EXPECT_EQ(row("Other")["enabled"], false) << "no default at all counts as off";
}

TEST_F(Base, ReadingTheMasterSwitchReloadsTheVisibleRowsOnceNotWithoutEnd) {
    open();
    auto table = objc::cast<ui::TableView>(send<Id>(pane, "table"));
    // Opening the pane has already run updates, so the counters are compared with their values
    // from here, not with zero.
    const uint64_t updates = table->updatesRun(), joined = table->joinedUpdates();
    send<Id>(pane, "readPreferenceValue:", specifierWithKey("enabled"));
    EXPECT_EQ(table->updatesRun(), updates + 1) << "one reload of the visible rows";
    EXPECT_EQ(table->joinedUpdates(), joined) << "the reload's own read of the switch asks for no other";
    EXPECT_FALSE(table->isUpdating());
    // And again: the guard is down once the reload is over.
    send<Id>(pane, "readPreferenceValue:", specifierWithKey("enabled"));
    // A guard that stayed set after the first reload would leave the count at one more than
    // before.
    EXPECT_EQ(table->updatesRun(), updates + 2);
}

// A trait collection as UIKit would report it, and panes that report one (the stand-in UIKit
// may have none: then a pane counts as light).
struct TestTraits : objc::Object {
    int64_t style = 0;
};

Id traitsWithStyle(int64_t style) {
    auto traits = objc::make<TestTraits>();
    traits->style = style;
    return Id(traits);
}
// Unowned, as a getter's result: the method's pool keeps it.
rt::Id lightTraits(rt::Id, rt::Sel) { return rt::autorelease(rt::standin::owned(traitsWithStyle(1))); }
rt::Id darkTraits(rt::Id, rt::Sel) { return rt::autorelease(rt::standin::owned(traitsWithStyle(2))); }

// A subclass of the pane made as the bundle makes its own, answering traitCollection.
void definePane(const char* name, bool dark) {
    rt::Class cls = rt::allocateClassPair(CRBBasePreferences::registerClass(), name);
    ASSERT_TRUE(cls) << name;
    if (dark) rt::addMethod<&darkTraits>(cls, rt::sel("traitCollection"), "@@:");
    else rt::addMethod<&lightTraits>(cls, rt::sel("traitCollection"), "@@:");
    rt::registerClassPair(cls);
}

TEST(TitleLabel, FollowsTheTraitCollectionInEitherAppearance) {
    ns::RunLoop::main();
    registerClasses();
    if (!objc::getClass("TestTraits")) {
        objc::define<TestTraits>("TestTraits", "NSObject")
            .method("userInterfaceStyle", +[](objc::Object* o, objc::Sel) -> int64_t { return static_cast<TestTraits*>(o)->style; });
        definePane("TestLightPane", false);
        definePane("TestDarkPane", true);
    }
    auto label = [](const char* paneClass) {
        Id pane = send<Id>(send<Id>(objc::getClass(paneClass), "alloc"), "init");
        return objc::cast<ui::Label>(send<Id>(pane, "titleLabel"));
    };
    // A pane made in the light appearance may be shown after it turns dark: its title keeps the
    // platform's own colour (black on the light bar), never a fixed one.
    const std::string black = ui::Color::white(0, 1)->description();
    for (const char* pane : {"TestLightPane", "CRBBasePreferences", "TestDarkPane"}) { // none: light
        auto l = label(pane);
        ASSERT_TRUE(l) << pane;
        EXPECT_FALSE(l->hasOwnTextColor()) << pane << ": a fixed colour would not follow the appearance";
        EXPECT_EQ(l->textColor()->description(), black) << pane << ": the platform's own colour on the light bar";
    }
}

} // namespace
} // namespace corbelleprefs::test

// The folder picker's sheet, on folders made here.
#include "FakeFolder.h"
#include "FolderPicker.h"

#include "foundation/Array.h"
#include "foundation/Collation.h"
#include "foundation/String.h"
#include "rt/Bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corbelle;
using corbelle::testing::folder;
using objc::Id;

namespace {

Id folders(std::initializer_list<const char*> names) {
    auto a = ns::mutableArray();
    // The argument order becomes the host's order, which decides how names that compare equal are
    // placed.
    for (const char* n : names) a->add(folder(ns::str(n)));
    return a;
}

// The picker's operations with the stand-in's references.
Id entriesOf(const Id& list, bool atRootLevel, bool offerMoveToPage) {
    // sortedFolderNames autoreleases the array it returns, so the reference has to be taken while
    // this pool is still open.
    rt::AutoreleasePool pool;
    return rt::standin::reference(folderSheetEntries(rt::standin::borrowed(list), atRootLevel, offerMoveToPage));
}
Id titleFor(const Id& name) {
    rt::AutoreleasePool pool;
    return rt::standin::reference(folderSheetTitle(rt::standin::borrowed(name)));
}

std::vector<std::string> texts(const Id& array) {
    std::vector<std::string> out;
    for (const Id& e : objc::cast<ns::Array>(array)->items()) out.push_back(ns::text(e));
    return out;
}

class FolderSheet : public ::testing::Test {
protected:
    // The collation's locale is shared state; reloading it before each test keeps the expected
    // orders independent of what ran earlier.
    void SetUp() override { ns::Collation::reloadLocale(); } // no device root: en_US
};

TEST_F(FolderSheet, OneSpecialEntryOnTopThenTheNamesInCollationOrder) {
    Id list = folders({"Work", "apps", "Games"});
    // Case is ignored: a plain byte sort would give "Games", "Work", "apps". The same list can be
    // passed again below because the names are collected into a new array.
    EXPECT_EQ(texts(entriesOf(list, true, false)),
              (std::vector<std::string>{newFolderEntry, "apps", "Games", "Work"}));
    EXPECT_EQ(texts(entriesOf(list, false, false)),
              (std::vector<std::string>{removeFromFolderEntry, "apps", "Games", "Work"}));
    // The page entry, when offered, follows the names (the presenter adds "Cancel" below it).
    EXPECT_EQ(texts(entriesOf(list, true, true)),
              (std::vector<std::string>{newFolderEntry, "apps", "Games", "Work", moveToPageEntry}));
}

TEST_F(FolderSheet, NamesThatLookSpecialOrRepeatAreListedAsTheyAre) {
    Id list = folders({"zulu", "Beta", "Cancel", removeFromFolderEntry, "beta", "Dup", "Dup", "", "\u0645\u062c\u0644\u062f",
                       "\U0001F4C1 Stuff", "\u00e9clair", "Eclair2"});
    std::vector<std::string> entries = texts(entriesOf(list, true, false));
    // Twelve folders plus one special entry make 13: no name is dropped, merged or filtered.
    ASSERT_EQ(entries.size(), 13u);
    EXPECT_EQ(entries[0], newFolderEntry);
    // Equal names under the collation (beta, Beta) keep the order of the host's list.
    auto at = [&](const std::string& s) { return std::find(entries.begin(), entries.end(), s) - entries.begin(); };
    EXPECT_LT(at("Beta"), at("beta"));
    EXPECT_LT(at("beta"), at("Cancel"));
    // The accent counts for less than the extra "2". By bytes, "é" would sort after "zulu".
    EXPECT_LT(at("\u00e9clair"), at("Eclair2"));
    EXPECT_LT(at("Eclair2"), at("zulu"));
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Dup"), 2);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), removeFromFolderEntry), 1); // the folder's, not a second special
    // Starts at 2 because entry 0 is the special one, placed outside the sort; the first pair
    // compared is entries 1 and 2. Equal neighbours are allowed.
    for (size_t i = 2; i < entries.size(); ++i)
        EXPECT_LE(ns::Collation::compare(entries[i - 1], entries[i]), 0) << entries[i - 1] << " / " << entries[i];
}

// A sheet opened again sorts by the names as they are then: a folder given a new name moves.
TEST_F(FolderSheet, ARenamedFolderIsSortedByItsNewName) {
    Id list = folders({"Work", "apps", "Games"});
    EXPECT_EQ(texts(entriesOf(list, true, false)), (std::vector<std::string>{newFolderEntry, "apps", "Games", "Work"}));
    // Index 2 is "Games" in the host's order, not the sheet's. The unchecked cast holds because
    // folder() made every element. The second call reads each displayName again, so "Zoo" sorts
    // last.
    static_cast<corbelle::testing::FakeFolder*>(objc::cast<ns::Array>(list)->objectAt(2).get())->name = ns::str("Zoo");
    EXPECT_EQ(texts(entriesOf(list, true, false)), (std::vector<std::string>{newFolderEntry, "apps", "Work", "Zoo"}));
}

TEST_F(FolderSheet, WithoutAFolderCollectionOnlyTheSpecialEntriesRemain) {
    EXPECT_EQ(texts(entriesOf(Id(), true, false)), std::vector<std::string>{newFolderEntry});
    // With no names, the top entry is inserted at index 0 of an empty array and the page entry is
    // appended after it.
    EXPECT_EQ(texts(entriesOf(Id(), false, true)),
              (std::vector<std::string>{removeFromFolderEntry, moveToPageEntry}));
    // A string fails the NSArray check, so it is never sent count or objectAtIndex: and counts as
    // no list.
    EXPECT_EQ(texts(entriesOf(ns::str("not a list"), true, false)), std::vector<std::string>{newFolderEntry});
}

TEST(FolderSheetTitle, TheNameIsPutInPlaceNeverReadAsAFormat) {
    EXPECT_EQ(ns::text(titleFor(ns::str("Maps"))), "Add Maps to folder...");
    // The replacement makes one pass over the format, so the "%@" that arrives with the name stays
    // as text.
    EXPECT_EQ(ns::text(titleFor(ns::str("50%@ off %n"))), "Add 50%@ off %n to folder...");
    EXPECT_EQ(ns::text(titleFor(ns::str("%s%s%d"))), "Add %s%s%d to folder...");
    // The none name is swapped for "(null)" first, since the platform's string replacement raises
    // on a nil argument.
    EXPECT_EQ(ns::text(titleFor(Id())), "Add (null) to folder...");
}

} // namespace

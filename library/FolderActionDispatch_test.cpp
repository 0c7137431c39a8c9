// The dispatch's look-up of a folder by its name.
#include "FakeFolder.h"
#include "FolderActionDispatch.h"

#include "foundation/Array.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

using namespace corbelle;
using corbelle::testing::folder;
using objc::Id;

namespace {

// Checks folderNamed on a list with a repeated name and a folder without one: names must match
// exactly, the later of two equals is answered, and a none list or none name gives none.
TEST(FolderLookUp, TheLastFolderOfExactlyThatNameWins) {
    auto list = ns::mutableArray();
    Id first = folder(ns::str("Dup")), other = folder(ns::str("Work")), unnamed = folder(Id()), last = folder(ns::str("Dup"));
    for (const Id& f : {first, other, unnamed, last}) list->add(f);

    EXPECT_EQ(folderNamed(list, ns::str("Dup")), last);
    EXPECT_EQ(folderNamed(list, ns::str("Work")), other);
    // The misses differ in case, spaces or length; the unnamed folder must not answer to the empty
    // string.
    for (const char* miss : {"work", "Work ", " Work", "WORK", "Du", ""})
        EXPECT_EQ(folderNamed(list, ns::str(miss)), Id()) << '"' << miss << '"';
    EXPECT_EQ(folderNamed(Id(), ns::str("Dup")), Id());
    EXPECT_EQ(folderNamed(list, Id()), Id());
}

} // namespace

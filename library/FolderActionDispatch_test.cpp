// The dispatch's look-up of a folder by its name.
#include "FakeFolder.h"
#include "FolderActionDispatch.h"

#include "foundation/Array.h"
#include "foundation/String.h"
#include "rt/Bridge.h"

#include <gtest/gtest.h>

using namespace corbelle;
using corbelle::testing::folder;
using objc::Id;

namespace {

// The look-up with the stand-in's references.
Id named(const Id& list, const Id& title) {
    // The returned Id is built before the pool's destructor runs, so an autoreleased result is
    // still alive when the reference is taken.
    rt::AutoreleasePool pool;
    return rt::standin::reference(folderNamed(rt::standin::borrowed(list), rt::standin::borrowed(title)));
}

TEST(FolderLookUp, TheLastFolderOfExactlyThatNameWins) {
    auto list = ns::mutableArray();
    // Two folders share "Dup", at indexes 0 and 3, with an unnamed one between them that the
    // look-up has to pass over.
    Id first = folder(ns::str("Dup")), other = folder(ns::str("Work")), unnamed = folder(Id()), last = folder(ns::str("Dup"));
    for (const Id& f : {first, other, unnamed, last}) list->add(f);

    EXPECT_EQ(named(list, ns::str("Dup")), last);
    EXPECT_EQ(named(list, ns::str("Work")), other);
    // Each miss differs from "Work" or "Dup" by case, a space or length, so neither folding,
    // trimming nor prefix matching is accepted.
    for (const char* miss : {"work", "Work ", " Work", "WORK", "Du", ""})
        EXPECT_EQ(named(list, ns::str(miss)), Id()) << '"' << miss << '"';
    EXPECT_EQ(named(Id(), ns::str("Dup")), Id());
    // A none title finds nothing, although the list holds a folder whose name is none too.
    EXPECT_EQ(named(list, Id()), Id());
}

} // namespace

/*
 * Exercises the preference domain against real files below a test device root, with a second
 * process as the competing writer. A domain object stays registered until the process ends and
 * reads its file when first asked for, so tests about a bad first read write the file before
 * calling forAppId and use an id of their own. Most checks compare three things after each step:
 * the view in memory, the bytes on disk, and the bad copies kept beside the file. Changes from the
 * other process need either a synchronize or a running main run loop to become visible.
 */
#include "AppDomain.h"
#include "CFPreferences.h"

#include "testing/DomainFiles.h"
#include "testing/DomainFixture.h"

#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cfprefs::AppDomain;
using cfprefs::testing::readBytes;
using cfprefs::testing::WriterProcess;
using cfprefs::testing::writeBytes;
using cfprefs::testing::xmlPlist;
using objc::Id;

namespace {

class AppDomainTest : public cfprefs::testing::DomainFixture {
protected:
    AppDomainTest() : DomainFixture("cfprefs-test") {}
};

TEST(AppDomainId, AcceptsFileNamesOnly) {
    // The last row is one character past the limit of 200. The accented name fails because its two
    // UTF-8 bytes are not ASCII letters.
    struct Case {
        std::string domain;
        bool valid;
    } cases[] = {
        {"com.velmaro.corbelle", true},
        {".GlobalPreferences", true},
        {"a-b_c.9", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../etc/passwd", false},
        {"com..velmaro", false},
        {"com/velmaro", false},
        {"/abs", false},
        {"._hidden", false},
        {"with space", false},
        {"caf\xc3\xa9", false},
        {std::string(201, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppDomain::isValidAppId(c.domain), c.valid) << '"' << c.domain << '"';
        if (!c.valid) {
            // A refused id returns before any path is resolved or file read, so this test gets by
            // without the fixture's device root.
            EXPECT_FALSE(AppDomain::forAppId(c.domain)) << '"' << c.domain << '"';
        }
    }
}

// The platform's calls and the domain's own interface are one view: what one sets, the other
// reads, and observers hear of every change, whoever made it.
TEST_F(AppDomainTest, PlatformCallsShareTheProcessViewAndTellObservers) {
    const Id appId = ns::str(domain);
    AppDomain* prefs = AppDomain::forAppId(domain);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs, AppDomain::forAppId(domain));
    // Observers live as long as the domain, beyond this test.
    auto changes = std::make_shared<int>(0);
    prefs->addObserver([changes] { ++*changes; });

    cfprefs::setAppValue(ns::str("title"), ns::str("Folders"), appId);
    EXPECT_EQ(*changes, 1);
    EXPECT_TRUE(ns::equals(prefs->value("title"), "Folders")) << "set values are seen before synchronize";
    // Setting a value changes only the process's view; the file first appears with the synchronize
    // below.
    EXPECT_FALSE(fs::exists(domainFile()));
    ASSERT_TRUE(cfprefs::appSynchronize(appId));
    EXPECT_EQ(*changes, 2);
    EXPECT_TRUE(ns::equals(fileValue("title"), "Folders"));

    prefs->setValue("title", nullptr);
    // The file still holds "Folders" at this point. The pending removal has to win over it, also
    // when read through the platform's call.
    EXPECT_FALSE(cfprefs::copyAppValue(ns::str("title"), appId));
    ASSERT_TRUE(prefs->synchronize()); // a pending change would hide the other process's write

    // Arguments that are not strings, or ids that are no file names, do nothing.
    for (const Id& bad : {Id(), Id(ns::integer(1)), Id(ns::str("../x"))}) {
        cfprefs::setAppValue(ns::str("title"), ns::str("x"), bad);
        EXPECT_FALSE(cfprefs::copyAppValue(ns::str("title"), bad));
        EXPECT_FALSE(cfprefs::appSynchronize(bad));
    }
    cfprefs::setAppValue(ns::integer(1), ns::str("x"), appId);
    EXPECT_FALSE(cfprefs::copyAppValue(ns::integer(1), appId));
    // Four changes so far: the set, its synchronize, the removal and its synchronize. The refused
    // calls in between added nothing.
    EXPECT_EQ(*changes, 4);

    // Another process's write arrives on the main run loop.
    ASSERT_EQ(runWriter({domain, "title=s:Elsewhere"}), 0);
    // The watcher delivers on the main run loop, so the loop has to run for the value to arrive;
    // merely waiting would never show it.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return ns::equals(prefs->value("title"), "Elsewhere"); }, 5000ms))
        << "the other process's write did not arrive";
    // At least one more notification is expected, not exactly one, since a single write may be
    // reported more than once.
    EXPECT_GE(*changes, 5);
}

TEST_F(AppDomainTest, UnreadableFilesReadAsEmptyAndAreKeptOnTheNextWrite) {
    std::string truncated = ns::PropertyList::serialize(
        ns::dictionary({{"enabled", ns::boolean(false)}, {"corbelleLocalizedTitle", ns::str("Truncated title")}}));
    // Cutting the serialized list in half leaves a file that starts like a good one but cannot be
    // read to its end.
    truncated.resize(truncated.size() / 2);
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", "this is not a property list \x01\x02\xff"},
        {"empty", ""},
        {"truncated", truncated},
        {"oversize", xmlPlist("<key>enabled</key><false/><key>pad</key><string>" +
                              std::string(ns::PropertyList::maxFileSize, 'x') + "</string>")},
        {"deep", xmlPlist("<key>enabled</key>" + deep)},
        {"not a dictionary", ns::PropertyList::serialize(ns::array({ns::boolean(false)}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A domain per case: each case needs a view of the domain that first meets the bad file.
        std::string caseDomain = std::string("com.velmaro.bad") + std::to_string(&c - cases);
        fs::path file = prefsDir() / (caseDomain + ".plist");
        writeBytes(file, c.bytes);

        // The file is read during this call, when the domain is first created, so the bad bytes
        // have to be in place before it.
        AppDomain* prefs = AppDomain::forAppId(caseDomain);
        ASSERT_TRUE(prefs);
        // This asks for no value at all, not for a false one. The oversize and deep files do name
        // "enabled", so a reader that kept the part it understood would be caught here.
        EXPECT_FALSE(prefs->value("enabled"));

        prefs->setValue("title", ns::str("new"));
        ASSERT_TRUE(prefs->synchronize());
        EXPECT_EQ(readBytes(file.string() + ".corrupt"), c.bytes) << "the unreadable file must be kept";
        auto rewritten = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(file.string()).value);
        ASSERT_TRUE(rewritten);
        // Only the new title is written: nothing is salvaged from the bad file, and the view had
        // no earlier values to add.
        EXPECT_EQ(rewritten->count(), 1u);
        EXPECT_TRUE(ns::equals(rewritten->objectForKey("title"), "new"));
        EXPECT_FALSE(prefs->value("enabled"));
    }
}

// A file broken by hand after it was read leaves the view as it was; the next write stores that
// view with its change and keeps the broken file aside.
TEST_F(AppDomainTest, AFileBrokenAfterItWasReadKeepsTheViewAndTheNextWriteStoresIt) {
    AppDomain* prefs = AppDomain::forAppId("com.velmaro.brokenlater");
    ASSERT_TRUE(prefs);
    prefs->setValue("title", ns::str("kept"));
    prefs->setValue("enabled", ns::boolean(false));
    ASSERT_TRUE(prefs->synchronize());
    const fs::path file = prefsDir() / "com.velmaro.brokenlater.plist";
    writeBytes(file, "broken by hand");
    prefs->reload();
    // With nothing pending, synchronize only re-reads the file and reports success even if it is
    // unreadable; the values stay as they were and the broken file is not moved yet.
    ASSERT_TRUE(prefs->synchronize()) << "a read of the broken file";
    EXPECT_TRUE(ns::equals(prefs->value("title"), "kept"));

    prefs->setValue("other", ns::str("new"));
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_EQ(readBytes(file.string() + ".corrupt"), "broken by hand");
    auto rewritten = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(file.string()).value);
    ASSERT_TRUE(rewritten);
    // Three keys are "title" and "enabled" from the kept view plus the new "other".
    EXPECT_EQ(rewritten->count(), 3u) << "the view the process kept, with its change";
    EXPECT_TRUE(ns::equals(rewritten->objectForKey("title"), "kept"));
    EXPECT_TRUE(ns::equals(rewritten->objectForKey("other"), "new"));
}

// Large writes that would grow the domain past what its readers take are refused before the
// file is touched, and dropped from the process's view: every earlier setting survives, and the
// next write that fits goes through.
TEST_F(AppDomainTest, WritesThatWouldMakeTheDomainUnreadableAreRefusedAndChangeNothing) {
    AppDomain* prefs = AppDomain::forAppId(domain);
    ASSERT_TRUE(prefs);
    auto changes = std::make_shared<int>(0);
    prefs->addObserver([changes] { ++*changes; });
    prefs->setValue("enabled", ns::boolean(false));
    ASSERT_TRUE(prefs->synchronize());

    // Each one different: the writer stores equal strings once.
    auto large = [](int i) { return std::string(ns::PropertyList::maxFileSize / 4 + 1, static_cast<char>('a' + i)); };
    int refusedAt = -1;
    for (int i = 0; i < 10 && refusedAt < 0; ++i) {
        const std::string key = "large" + std::to_string(i);
        const std::string before = readBytes(domainFile());
        prefs->setValue(key, ns::str(large(i)));
        // Taken after setValue, which notifies too, so that the later comparison counts only what
        // the refused synchronize reports.
        const int heard = *changes;
        std::string error;
        // A write that fits ends the round here; the checks below run once, for the first one
        // refused.
        if (prefs->synchronize(&error)) continue;
        refusedAt = i;
        EXPECT_NE(error.find("more than the " + std::to_string(ns::PropertyList::maxFileSize)), std::string::npos)
            << error;
        EXPECT_EQ(readBytes(domainFile()), before) << "the file is left as it was";
        EXPECT_FALSE(prefs->value(key)) << "the refused value is gone from the process's view";
        EXPECT_EQ(prefs->pendingChanges(), 0u);
        EXPECT_GT(*changes, heard) << "observers hear that the value went back";
    }
    // An index above 0 also means that "large0" reached the file, which a check further down
    // relies on.
    ASSERT_GT(refusedAt, 0) << "some large writes fit, and one does not";

    prefs->setValue("title", ns::str("still written"));
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_TRUE(ns::equals(fileValue("title"), "still written"));
    EXPECT_TRUE(ns::equals(fileValue("large0"), large(0)));
    ASSERT_TRUE(objc::cast<ns::Number>(fileValue("enabled")));
    EXPECT_FALSE(objc::cast<ns::Number>(fileValue("enabled"))->boolValue());
    EXPECT_FALSE(fs::exists(domainFile().string() + ".corrupt"));

    // Past the other limits, and onto an unreadable file, which is not moved aside for a
    // write that cannot happen.
    Id deep = ns::str("leaf");
    // This wraps the leaf in maxDepth arrays, and the domain's own dictionary adds one more level
    // around them.
    for (int i = 0; i < ns::PropertyList::maxDepth; ++i) deep = ns::array({deep});
    // In the second row the elements alone already number maxObjects; the array and the dictionary
    // that hold them take the count past it.
    struct Case {
        const char* name;
        Id value;
        const char* says;
    } cases[] = {
        {"too deep", deep, "nests deeper"},
        {"too many objects", ns::array(std::vector<Id>(ns::PropertyList::maxObjects, ns::boolean(true))), "objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value is tried on a readable and on an unreadable file. The suffix "u" gives the
        // second its own domain, so its view first meets the file broken.
        for (bool unreadable : {false, true}) {
            const std::string caseDomain = std::string("com.velmaro.limit") + std::to_string(&c - cases) +
                                           (unreadable ? "u" : "");
            const fs::path file = prefsDir() / (caseDomain + ".plist");
            writeBytes(file, unreadable ? std::string("not a property list")
                                        : ns::PropertyList::serialize(ns::dictionary({{"kept", ns::integer(1)}})));
            const std::string before = readBytes(file);
            AppDomain* limited = AppDomain::forAppId(caseDomain);
            limited->setValue("value", c.value);
            std::string error;
            EXPECT_FALSE(limited->synchronize(&error));
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(readBytes(file), before);
            // The refusal has to be decided before the bad file is moved, or a write that stores
            // nothing would still change the folder.
            EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
            EXPECT_FALSE(limited->value("value"));
            // The refused value has left the pending changes. Had it stayed, this small change
            // would be refused along with it.
            limited->setValue("small", ns::integer(2));
            EXPECT_TRUE(limited->synchronize()) << "a refused write never blocks the next one";
        }
    }
}

// Each unreadable file is kept, the later ones numbered: a second bad file never replaces the first.
TEST_F(AppDomainTest, EveryUnreadableFileIsKeptBesideTheOnesBefore) {
    const fs::path file = prefsDir() / "com.velmaro.badagain.plist";
    // The domain is created before its file exists, so every bad file in the loop is met by a view
    // that is already in use.
    AppDomain* prefs = AppDomain::forAppId("com.velmaro.badagain");
    ASSERT_TRUE(prefs);
    for (const char* bad : {"first bad", "second bad", "third bad"}) {
        writeBytes(file, bad);
        // The change is needed for the bad file to be kept: a synchronize with nothing pending
        // would only read it. The write then leaves a good file, which the next round overwrites
        // with bad bytes.
        prefs->setValue("title", ns::str(bad));
        ASSERT_TRUE(prefs->synchronize());
    }
    EXPECT_EQ(readBytes(file.string() + ".corrupt"), "first bad");
    EXPECT_EQ(readBytes(file.string() + ".corrupt.1"), "second bad");
    EXPECT_EQ(readBytes(file.string() + ".corrupt.2"), "third bad");
}

// A bad copy kept earlier, of another kind than the file now unreadable, takes no part in the
// next write: the new bad copy goes beside it, and the write goes through.
TEST_F(AppDomainTest, ABadCopyOfAnotherKindNeverBlocksAGoodWrite) {
    enum Kind { File, EmptyFolder, Folder };
    struct Case {
        const char* name;
        Kind domain, corrupt;
    } cases[] = {
        {"a folder where the bad file's copy goes", File, Folder},
        {"an empty folder where the bad file's copy goes", File, EmptyFolder},
        {"a file where the bad folder's copy goes", Folder, File},
        {"a folder where the bad folder's copy goes", Folder, Folder},
    };
    // Puts a plain file, an empty folder, or a folder with one file named "inside" at the path.
    // The inner file lets the checks below tell that a folder was moved or left whole.
    auto make = [](const fs::path& p, Kind kind, const std::string& content) {
        if (kind == File) return writeBytes(p, content);
        fs::create_directories(p);
        if (kind == Folder) writeBytes(p / "inside", content);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caseDomain = std::string("com.velmaro.aside") + std::to_string(&c - cases);
        const fs::path file = prefsDir() / (caseDomain + ".plist");
        const fs::path corrupt = file.string() + ".corrupt";
        make(file, c.domain, "bad now");
        make(corrupt, c.corrupt, "bad before");
        // A numbered copy already there is never replaced either.
        writeBytes(file.string() + ".corrupt.1", "bad long ago");

        // Both ".corrupt" and ".corrupt.1" are taken by now, so the bad file or folder has to go
        // to ".corrupt.2".
        AppDomain* prefs = AppDomain::forAppId(caseDomain);
        prefs->setValue("title", ns::str("new"));
        std::string error;
        // Where a folder stood at the domain's path, it has to be moved away before a file can
        // take its place, so success here covers the move as well.
        ASSERT_TRUE(prefs->synchronize(&error)) << error;
        auto rewritten = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(file.string()).value);
        ASSERT_TRUE(rewritten);
        EXPECT_TRUE(ns::equals(rewritten->objectForKey("title"), "new"));

        EXPECT_EQ(readBytes(file.string() + ".corrupt.1"), "bad long ago");
        const fs::path kept = file.string() + ".corrupt.2";
        if (c.domain == File) EXPECT_EQ(readBytes(kept), "bad now");
        else EXPECT_EQ(readBytes(kept / "inside"), "bad now");
        // Whatever stood at ".corrupt" before is untouched, even the empty folder, which a rename
        // could have replaced silently.
        if (c.corrupt == File) EXPECT_EQ(readBytes(corrupt), "bad before");
        else if (c.corrupt == Folder) EXPECT_EQ(readBytes(corrupt / "inside"), "bad before");
        else EXPECT_TRUE(fs::is_directory(corrupt));
    }
}

TEST_F(AppDomainTest, FailedWriteReportsFalseAndKeepsTheChanges) {
    AppDomain* prefs = AppDomain::forAppId(domain);
    prefs->setValue("enabled", ns::boolean(false));

    // The directory is replaced by a plain file, so neither the lock nor the file can be made.
    fs::path aside = root() / "prefs-aside";
    fs::rename(prefsDir(), aside);
    writeBytes(prefsDir(), "in the way");
    EXPECT_FALSE(prefs->synchronize());
    // This failure is not a refusal: the data would fit but could not be stored, so the change
    // stays pending and still shows in the process's view.
    EXPECT_EQ(prefs->pendingChanges(), 1u);
    // The cast must succeed first, which tells a stored false from no value at all.
    ASSERT_TRUE(objc::cast<ns::Number>(prefs->value("enabled")));
    EXPECT_FALSE(objc::cast<ns::Number>(prefs->value("enabled"))->boolValue());

    fs::remove(prefsDir());
    fs::rename(aside, prefsDir());
    // No value is set again before this call; the change kept from the failed attempt is what gets
    // written.
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_EQ(prefs->pendingChanges(), 0u);
    ASSERT_TRUE(objc::cast<ns::Number>(fileValue("enabled")));
    EXPECT_FALSE(objc::cast<ns::Number>(fileValue("enabled"))->boolValue());
}

TEST_F(AppDomainTest, TwoProcessesWritingDifferentKeysKeepBoth) {
    AppDomain* prefs = AppDomain::forAppId(domain);
    prefs->setValue("corbelleLocalizedTitle", ns::str("from parent"));
    // The other process writes after this process last read the file.
    ASSERT_EQ(runWriter({domain, "enabled=b:0", "showItemAfterOtherOnes=b:1"}), 0);
    // Only the title is pending here, and it is applied to the file as the other process left it.
    // Writing out the whole view read earlier would erase the two keys just added.
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_TRUE(ns::equals(fileValue("corbelleLocalizedTitle"), "from parent"));
    ASSERT_TRUE(objc::cast<ns::Number>(fileValue("enabled")));
    EXPECT_FALSE(objc::cast<ns::Number>(fileValue("enabled"))->boolValue());
    EXPECT_TRUE(fileValue("showItemAfterOtherOnes"));
    // The main run loop has not run since the other process wrote, so the value can only have come
    // from the synchronize.
    EXPECT_TRUE(prefs->value("showItemAfterOtherOnes")) << "synchronize refreshes the values from the file";

    // Both processes writing at the same time: every key of each survives.
    const int n = 40;
    WriterProcess child(writerExecutable(), root().string(), {domain, "--repeat", std::to_string(n), "child"});
    ASSERT_TRUE(child.started()) << child.error();
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        prefs->setValue("parent" + std::to_string(i), ns::integer(i));
        // The call stands before "&& ok" so that it still runs after an earlier failure; the other
        // way round, short-circuiting would skip the remaining writes.
        ok = prefs->synchronize() && ok;
    }
    EXPECT_TRUE(ok);
    // The file is checked only after the child has exited, when both sides have made all their
    // writes.
    ASSERT_EQ(child.wait(), 0);
    for (int i = 0; i < n; ++i) {
        // With n at 40, the keys run from 0 to 39 on each side. A write based on a stale read
        // would lose a key of the other process, and the index printed names it.
        EXPECT_TRUE(fileValue("parent" + std::to_string(i))) << i;
        EXPECT_TRUE(fileValue("child" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(ns::equals(fileValue("corbelleLocalizedTitle"), "from parent"));
}

} // namespace

#include "AppDomain.h"
#include "CFPreferences.h"

#include "testing/DomainFiles.h"
#include "testing/WriterProcess.h"

#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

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

const char* const domain = "com.velmaro.corbelle";

// Every test runs on a device root of its own, so it gets fresh domains.
class AppDomainTest : public ::testing::Test {
protected:

    fs::path prefsDir() const { return root_ / "var/mobile/Library/Preferences"; }
    fs::path domainFile() const { return prefsDir() / (std::string(domain) + ".plist"); }
    Id fileValue(const std::string& key) const {
        auto r = ns::PropertyList::readFile(domainFile().string());
        auto dict = objc::cast<ns::Dictionary>(r.value);
        return dict ? dict->objectForKey(key) : Id();
    }
    // Runs the writer to completion and returns its exit status.
    int runWriter(const std::vector<std::string>& args) {
        WriterProcess child(CFPREFS_WRITER, root_.string(), args);
        if (!child.started()) {
            ADD_FAILURE() << "cannot start the writer: " << child.error();
            return -1;
        }
        return child.wait();
    }

    ns::test::TemporaryDeviceRoot device_{"cfprefs-test"};
    fs::path root_ = device_.root();
};

TEST(AppDomainId, AcceptsFileNamesOnly) {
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
    EXPECT_FALSE(fs::exists(domainFile()));
    ASSERT_TRUE(cfprefs::appSynchronize(appId));
    EXPECT_EQ(*changes, 2);
    EXPECT_TRUE(ns::equals(fileValue("title"), "Folders"));

    prefs->setValue("title", nullptr);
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
    EXPECT_EQ(*changes, 4);

    // Another process's write arrives on the main run loop.
    ASSERT_EQ(runWriter({domain, "title=s:Elsewhere"}), 0);
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return ns::equals(prefs->value("title"), "Elsewhere"); }, 5000ms))
        << "the other process's write did not arrive";
    EXPECT_GE(*changes, 5);
}

TEST_F(AppDomainTest, UnreadableFilesReadAsEmptyAndAreKeptOnTheNextWrite) {
    std::string truncated = ns::PropertyList::serialize(
        ns::dictionary({{"enabled", ns::boolean(false)}, {"corbelleLocalizedTitle", ns::str("Truncated title")}}));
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

        AppDomain* prefs = AppDomain::forAppId(caseDomain);
        ASSERT_TRUE(prefs);
        EXPECT_FALSE(prefs->value("enabled"));

        prefs->setValue("title", ns::str("new"));
        ASSERT_TRUE(prefs->synchronize());
        EXPECT_EQ(readBytes(file.string() + ".corrupt"), c.bytes) << "the unreadable file must be kept";
        auto rewritten = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(file.string()).value);
        ASSERT_TRUE(rewritten);
        EXPECT_EQ(rewritten->count(), 1u);
        EXPECT_TRUE(ns::equals(rewritten->objectForKey("title"), "new"));
        EXPECT_FALSE(prefs->value("enabled"));
    }
}

TEST_F(AppDomainTest, FailedWriteReportsFalseAndKeepsTheChanges) {
    AppDomain* prefs = AppDomain::forAppId(domain);
    prefs->setValue("enabled", ns::boolean(false));

    // The directory is replaced by a plain file, so neither the lock nor the file can be made.
    fs::path aside = root_ / "prefs-aside";
    fs::rename(prefsDir(), aside);
    writeBytes(prefsDir(), "in the way");
    EXPECT_FALSE(prefs->synchronize());
    EXPECT_EQ(prefs->pendingChanges(), 1u);
    ASSERT_TRUE(objc::cast<ns::Number>(prefs->value("enabled")));
    EXPECT_FALSE(objc::cast<ns::Number>(prefs->value("enabled"))->boolValue());

    fs::remove(prefsDir());
    fs::rename(aside, prefsDir());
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
    ASSERT_TRUE(prefs->synchronize());
    EXPECT_TRUE(ns::equals(fileValue("corbelleLocalizedTitle"), "from parent"));
    ASSERT_TRUE(objc::cast<ns::Number>(fileValue("enabled")));
    EXPECT_FALSE(objc::cast<ns::Number>(fileValue("enabled"))->boolValue());
    EXPECT_TRUE(fileValue("showItemAfterOtherOnes"));
    EXPECT_TRUE(prefs->value("showItemAfterOtherOnes")) << "synchronize refreshes the values from the file";

    // Both processes writing at the same time: every key of each survives.
    const int n = 40;
    WriterProcess child(CFPREFS_WRITER, root_.string(), {domain, "--repeat", std::to_string(n), "child"});
    ASSERT_TRUE(child.started()) << child.error();
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        prefs->setValue("parent" + std::to_string(i), ns::integer(i));
        ok = prefs->synchronize() && ok;
    }
    EXPECT_TRUE(ok);
    ASSERT_EQ(child.wait(), 0);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(fileValue("parent" + std::to_string(i))) << i;
        EXPECT_TRUE(fileValue("child" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(ns::equals(fileValue("corbelleLocalizedTitle"), "from parent"));
}

} // namespace

/*
 * Checks the store against real domain files, from this process and from a second one. The fixture
 * supplies the domain and its file, and each test opens a store, binds local fields and then
 * changes the domain by one route: the store, messages, the platform's calls, a file written
 * beforehand or another process. Most checks choose defaults that differ from the stored value, so
 * that a result shows where it came from. Because stores outlive the tests, those opened through
 * open() are unbound afterwards.
 */
#include "Store.h"

#include "cfprefs/CFPreferences.h"
#include "cfprefs/testing/DomainFiles.h"
#include "cfprefs/testing/DomainFixture.h"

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
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using objc::Id;
using settingskit::Store;
using cfprefs::testing::readBytes;
using cfprefs::testing::writeBytes;
using cfprefs::testing::xmlPlist;

namespace {

// The stores outlive each test; its bound fields do not.
class StoreTest : public cfprefs::testing::DomainFixture {
protected:
    StoreTest() : DomainFixture("settingskit-test") {}
    // Runs after the test body has returned, when its local fields are already gone, so the
    // bindings must go before anything changes the domain again.
    void TearDown() override {
        for (auto& s : opened_) s->unbindAll();
    }

    // Tests that bind fields must get their store here, or TearDown() will not unbind it. Opening
    // a domain twice lists its store twice, which does no harm, as the second unbinding finds an
    // empty list.
    objc::Ref<Store> open(const std::string& d) {
        auto s = Store::preferencesForIdentifier(d);
        if (s) opened_.push_back(s);
        return s;
    }

    std::vector<objc::Ref<Store>> opened_;
};

TEST_F(StoreTest, OneStorePerDomainAlsoThroughTheRuntime) {
    auto a = open(domain);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, open(domain));
    // This store gets no bindings, so it need not be recorded for TearDown().
    EXPECT_FALSE(a == Store::preferencesForIdentifier("com.velmaro.other"));

    // The class method leads to the same factory as the C++ call, so the result must be the same
    // object and not merely an equal one.
    Id viaSend = objc::send<Id>(objc::getClass("HBPreferences"), "preferencesForIdentifier:", ns::str(domain));
    EXPECT_EQ(viaSend, a);
    EXPECT_TRUE(objc::isKindOf(viaSend, "NSObject"));
    // The slash and the ".." both make this identifier invalid, and the refusal comes back through
    // the runtime as none.
    EXPECT_FALSE(objc::send<Id>(objc::getClass("HBPreferences"), "preferencesForIdentifier:", ns::str("../x")));
}

TEST_F(StoreTest, EmptyDomainGivesDefaults) {
    auto store = open(domain);
    bool enabled = false;
    Id title;
    store->registerBool(&enabled, "enabled", true);
    store->registerObject(&title, "corbelleLocalizedTitle", ns::str("Corbelle"));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(ns::equals(title, "Corbelle"));
    // Binding with a default of true does not store that default: the domain still has no value,
    // so the two reads below return whatever default they are given.
    EXPECT_FALSE(store->objectForKey("enabled"));
    EXPECT_TRUE(store->boolForKey("enabled", true));
    EXPECT_FALSE(store->boolForKey("enabled", false));
    EXPECT_FALSE(fs::exists(domainFile())) << "reading must not create the domain file";
}

// A plain object variable, as the platform's store binds an `id`: it holds one reference of its
// own, and each new value releases the one before.
TEST_F(StoreTest, APlainVariableHoldsItsOwnReference) {
    auto store = open(domain);
    // Starts as null because the first write releases whatever the variable holds.
    objc::Object* title = nullptr;
    Id fallback = ns::str("Corbelle");
    store->registerObject(&title, "corbelleLocalizedTitle", fallback);
    ASSERT_EQ(title, fallback.get());
    EXPECT_EQ(fallback->retainCount(), 3) << "ours, the binding's default and the variable's";
    Id stored = ns::str("Folders");
    store->setObject(stored, "corbelleLocalizedTitle");
    // The variable points at the very object that was set, which is what makes the reference
    // counts below meaningful.
    EXPECT_EQ(title, stored.get());
    EXPECT_EQ(fallback->retainCount(), 2) << "the variable released the value before";
    // Unbinding comes before the release by hand; were the variable still bound, the next write
    // would release the same reference a second time.
    store->unbindAll();
    title->release();
    // The object had three references after setObject(): ours, the domain's and the variable's.
    // The release above took away the last of these.
    EXPECT_EQ(stored->retainCount(), 2) << "ours and the domain's";
}

TEST_F(StoreTest, BindingsFollowSetObjectAndSynchronizeWritesBinary) {
    auto store = open(domain);
    bool enabled = false;
    Id title;
    store->registerBool(&enabled, "enabled", true);
    store->registerObject(&title, "corbelleLocalizedTitle", ns::str("Corbelle"));

    store->setObject(ns::boolean(false), "enabled");
    store->setObject(ns::str(""), "corbelleLocalizedTitle");
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(ns::equals(title, "")) << "an empty string is a value, not an absence";
    // Two different keys were changed since the store was opened, and neither has been written
    // yet.
    EXPECT_EQ(store->pendingChanges(), 2u);

    ASSERT_TRUE(store->synchronize());
    EXPECT_EQ(store->pendingChanges(), 0u);
    // A binary property list begins with these eight bytes, so this tells it apart from the XML
    // form.
    EXPECT_EQ(readBytes(domainFile()).substr(0, 8), "bplist00");
    // The cast is checked first because the next line calls through its result; it also shows that
    // the boolean came back as a number and not as a string.
    EXPECT_TRUE(objc::cast<ns::Number>(fileValue("enabled")));
    EXPECT_FALSE(objc::cast<ns::Number>(fileValue("enabled"))->boolValue());
    EXPECT_TRUE(ns::equals(fileValue("corbelleLocalizedTitle"), ""));

    // Removing a key brings the default back, in the store and in the file.
    store->setObject(nullptr, "enabled");
    // The binding's default of true returns as soon as the key is removed, before the file is
    // written.
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(store->synchronize());
    EXPECT_FALSE(fileValue("enabled"));
    // The removal of one key must leave the other key's stored value in the file.
    EXPECT_TRUE(ns::equals(fileValue("corbelleLocalizedTitle"), ""));

    // The same operations as messages, as the settings pane sends them.
    objc::send<void>(store, "setObject:forKey:", ns::boolean(false), ns::str("enabled"));
    EXPECT_TRUE(objc::send<bool>(store, "synchronize"));
    // The default passed is true, so false can only be the value stored by the message above.
    EXPECT_FALSE(objc::send<bool>(store, "boolForKey:default:", ns::str("enabled"), true));
    EXPECT_FALSE(enabled);
}

// The Settings app's framework writes rows through the platform's calls while the package's pane
// reads them back through the store: both see one set of values, and bound fields follow at once.
TEST_F(StoreTest, WritesThroughThePlatformCallsReachTheBindingsAtOnce) {
    auto store = open(domain);
    bool enabled = false;
    store->registerBool(&enabled, "enabled", true);
    // This call bypasses the store but changes the same domain object, which is why the field
    // follows and the store counts one pending change.
    cfprefs::setAppValue(ns::str("enabled"), ns::boolean(false), ns::str(domain));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(store->pendingChanges(), 1u);
    // The platform's synchronize also clears the count the store reports, as both ask the one
    // domain.
    ASSERT_TRUE(cfprefs::appSynchronize(ns::str(domain)));
    EXPECT_EQ(store->pendingChanges(), 0u);
    EXPECT_FALSE(store->boolForKey("enabled", true));
    EXPECT_FALSE(enabled);
}

TEST_F(StoreTest, ReadsAnXmlFileWrittenBeforeTheStore) {
    // The file must exist before open(), since the test is about what a new store finds there.
    writeBytes(domainFile(), xmlPlist("<key>enabled</key><false/><key>showItemAfterOtherOnes</key><integer>0</integer>"
                                      "<key>corbelleLocalizedTitle</key><string> </string>"));
    auto store = open(domain);
    // The fields and their defaults are all true, so a false below must have come from the file.
    bool enabled = true, after = true;
    Id title;
    store->registerBool(&enabled, "enabled", true);
    store->registerBool(&after, "showItemAfterOtherOnes", true);
    store->registerObject(&title, "corbelleLocalizedTitle", ns::str("Corbelle"));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(after) << "an integer 0 reads as false";
    EXPECT_TRUE(ns::equals(title, " "));
}

TEST_F(StoreTest, WrongTypesLeaveBindingsAtTheirDefaults) {
    writeBytes(domainFile(), xmlPlist("<key>boolAsString</key><string>YES</string>"
                                      "<key>boolAsNo</key><string>NO</string>"
                                      "<key>boolAsZero</key><string>0</string>"
                                      "<key>boolAsEmpty</key><string></string>"
                                      "<key>boolAsBlankTwo</key><string> 2</string>"
                                      "<key>boolAsNumber</key><integer>0</integer>"
                                      "<key>boolAsArray</key><array/>"
                                      "<key>titleAsNumber</key><integer>42</integer>"
                                      "<key>titleAsArray</key><array><string>x</string></array>"
                                      "<key>titleAsDict</key><dict/>"
                                      "<key>title</key><string>Mine</string>"
                                      "<key>anything</key><real>1.5</real>"
                                      "<key>listAsString</key><string>x</string>"));
    auto store = open(domain);

    // Each key is bound with the default true. A false result therefore shows that the value was
    // read, while the array's true is the default left in place.
    struct BoolCase {
        const char* key;
        bool expected;
    } boolCases[] = {{"boolAsString", true}, {"boolAsNo", false},      {"boolAsZero", false}, {"boolAsEmpty", false},
                     {"boolAsBlankTwo", true}, {"boolAsNumber", false}, {"boolAsArray", true}};
    // The fields stay bound until the test ends, so they live as long.
    bool boolFields[std::size(boolCases)] = {};
    for (size_t i = 0; i < std::size(boolCases); ++i) {
        store->registerBool(&boolFields[i], boolCases[i].key, true);
        EXPECT_EQ(boolFields[i], boolCases[i].expected) << boolCases[i].key;
    }

    // The first three values differ in kind from their string default and give way to it. "Mine"
    // matches its default's kind and wins, 1.5 is accepted because there is no default, and the
    // string "x" yields to the array.
    struct ObjectCase {
        const char* key;
        Id defaultValue;
        Id expected;
    } objectCases[] = {
        {"titleAsNumber", ns::str("Corbelle"), ns::str("Corbelle")},
        {"titleAsArray", ns::str("Corbelle"), ns::str("Corbelle")},
        {"titleAsDict", ns::str("Corbelle"), ns::str("Corbelle")},
        {"title", ns::str("Corbelle"), ns::str("Mine")},
        {"anything", nullptr, ns::real(1.5)},
        {"listAsString", ns::array({}), ns::array({})},
    };
    Id objectFields[std::size(objectCases)];
    for (size_t i = 0; i < std::size(objectCases); ++i) {
        const ObjectCase& c = objectCases[i];
        store->registerObject(&objectFields[i], c.key, c.defaultValue);
        // Stops the test on none, because the next line calls through the field.
        ASSERT_TRUE(objectFields[i]) << c.key;
        // Compares contents, since the expected value and the one in the field can be separate
        // objects.
        EXPECT_TRUE(objectFields[i]->isEqual(c.expected.get())) << c.key << ": " << objectFields[i]->description();
    }

    // A wrong type set in this process is treated the same way.
    Id title;
    store->registerObject(&title, "title", ns::str("Corbelle"));
    // The field held "Mine" from the file until now. The number 7 is of another kind than the
    // default, so the field goes to "Corbelle" instead of keeping its earlier value.
    store->setObject(ns::integer(7), "title");
    EXPECT_TRUE(ns::equals(title, "Corbelle"));
    EXPECT_TRUE(objc::cast<ns::Number>(store->objectForKey("title"))) << "the value itself is still stored";
}

TEST_F(StoreTest, AnotherProcessWriteReachesBoundFieldsThroughTheRunLoop) {
    auto store = open(domain);
    bool after = true;
    Id title;
    store->registerBool(&after, "showItemAfterOtherOnes", true);
    store->registerObject(&title, "corbelleLocalizedTitle", ns::str("Corbelle"));

    // The writer runs as a separate process and has finished once 0 is returned, so the file
    // already holds both values while the fields here are still unchanged.
    ASSERT_EQ(runWriter({domain, "showItemAfterOtherOnes=b:0", "corbelleLocalizedTitle=s:Folders"}), 0);
    // Nothing but the main run loop updates the fields.
    EXPECT_TRUE(after);
    EXPECT_TRUE(ns::equals(title, "Corbelle"));
    // Waits for both fields, as the loop stops at the first moment the condition holds, or after
    // five seconds.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return !after && ns::equals(title, "Folders"); }, 5000ms))
        << "the other process's write did not reach the bound fields";

    // A removal reaches them too, and a change to another domain does not disturb them.
    ASSERT_EQ(runWriter({"com.velmaro.other", "corbelleLocalizedTitle=s:Elsewhere"}), 0);
    // Only the title is removed, so it returns to its default while the other field must keep the
    // false written earlier.
    ASSERT_EQ(runWriter({domain, "corbelleLocalizedTitle=-"}), 0);
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return ns::equals(title, "Corbelle"); }, 5000ms))
        << "the removal did not reach the bound field";
    EXPECT_FALSE(after);

    // A file made unreadable by someone else changes nothing this process has read, as with the
    // platform's preferences daemon: the fields keep their values (and nothing crashes).
    writeBytes(domainFile(), "garbage");
    // This waits for something that must not happen, so a passing run takes the full 500 ms. The
    // field's default is true, and losing the stored values would turn it from false to true.
    EXPECT_FALSE(ns::RunLoop::main().runUntil([&] { return after; }, 500ms)) << "the fields fell back to the defaults";
    EXPECT_FALSE(after);
}

} // namespace

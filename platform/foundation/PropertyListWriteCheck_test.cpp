// The writer refuses what its own reader would refuse, and nothing it accepts fails to read back.
#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ns;
namespace fs = std::filesystem;

namespace {

Id nested(int levels) {
    Id v = str("leaf");
    for (int k = 0; k < levels; ++k) v = array({v});
    return v;
}

Id booleans(size_t n) { return array(std::vector<Id>(n, boolean(true))); }

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each limit on both of its sides: what the writer takes, the reader reads back equal; what it
// refuses, it says why and leaves the file on disk as it was.
TEST(PropertyListWriteCheck, RefusesExactlyWhatTheReaderWouldRefuse) {
    // Many references to one shared array: a small file that expands past the object limit.
    const Id thousand = array(std::vector<Id>(1000, str("x")));
    const auto loop = mutableArray();
    loop->add(loop);
    struct Case {
        const char* name;
        Id value;
        std::string refusal; // empty: written and read back
    } cases[] = {
        {"deepest nesting", nested(PropertyList::maxDepth), ""},
        {"one level deeper", nested(PropertyList::maxDepth + 1), "nests deeper"},
        {"a collection holding itself", loop, "nests deeper"},
        {"most objects (with the root)", booleans(PropertyList::maxObjects - 1), ""},
        {"one object more", booleans(PropertyList::maxObjects), "more than " + std::to_string(PropertyList::maxObjects) + " objects"},
        {"shared objects counted per reference",
         array(std::vector<Id>(PropertyList::maxObjects / 1000 + 1, thousand)), "objects"},
        {"keys count as objects", dictionary({{"k", booleans(PropertyList::maxObjects - 2)}}), "objects"},
        {"larger than a reader takes", dictionary({{"pad", str(std::string(PropertyList::maxFileSize, 'x'))}}),
         "more than the " + std::to_string(PropertyList::maxFileSize)},
        {"NUL in a string", dictionary({{"k", str(std::string("a\0b", 3))}}), "NUL"},
        {"NUL in a key", dictionary({{std::string("a\0b", 3), boolean(true)}}), "NUL"},
        {"keys equal once repaired", dictionary({{"k\xfe", integer(1)}, {"k\xff", integer(2)}}), "same text"},
        {"no value", Id(), "no value"},
        {"not a property-list object", Id(objc::getClass("NSObject")->createInstance()), "not a property-list"},
    };
    test::TemporaryDeviceRoot dir{"plist_write_test", test::TemporaryDeviceRoot::ProcessRoot::Leave};
    const fs::path file = fs::path(dir.root()) / "domain.plist";
    const Id before = dictionary({{"kept", str("as it was")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PropertyList::writeFileAtomically(file.string(), before));
        const std::string onDisk = bytesOf(file);
        std::string error;
        const bool written = PropertyList::writeFileAtomically(file.string(), c.value, false, &error);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(written);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(bytesOf(file), onDisk);
            EXPECT_EQ(PropertyList::serialize(c.value, true), "") << "the XML form is refused too";
        } else {
            ASSERT_TRUE(written) << error;
            auto back = PropertyList::readFile(file.string());
            ASSERT_EQ(back.error, "");
            EXPECT_TRUE(back.value->isEqual(c.value.get()));
        }
    }
    loop->clear(); // the cycle would outlive the test
}

} // namespace

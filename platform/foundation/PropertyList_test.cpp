#include "foundation/PropertyList.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace ns;
namespace fs = std::filesystem;

namespace {

Id sample() {
    return dictionary({
        {"enabled", boolean(true)},
        {"off", boolean(false)},
        {"count", integer(-42)},
        {"min", integer(INT64_MIN)},
        {"max", integer(INT64_MAX)},
        {"huge", unsignedInteger(UINT64_MAX)},
        {"ratio", real(0.25)},
        {"title", str("➕ New folder")},
        {"emoji", str("🔢 Move to page number")},
        {"empty", str("")},
        {"list", array({str("a"), integer(1), array(), dictionary()})},
        {"nested", dictionary({{"k", array({boolean(false)})}})},
    });
}

Ref<Dictionary> parsedDict(const std::string& bytes) {
    auto r = PropertyList::parse(bytes);
    EXPECT_EQ(r.error, "");
    return objc::cast<Dictionary>(r.value);
}

// A binary property list of hand-made objects (4-byte offsets and references).
std::string bplist(const std::vector<std::string>& objects, uint64_t top = 0) {
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out += o;
    }
    auto be = [&](uint64_t v, int n) {
        for (int k = n - 1; k >= 0; --k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    };
    const uint64_t table = out.size();
    for (uint32_t off : offsets) be(off, 4);
    out.append(6, '\0');
    out.push_back(4); // offset size
    out.push_back(4); // reference size
    be(objects.size(), 8);
    be(top, 8);
    be(table, 8);
    return out;
}
std::string ref(uint32_t i) {
    return {static_cast<char>(i >> 24), static_cast<char>(i >> 16), static_cast<char>(i >> 8), static_cast<char>(i)};
}
std::string nestedArrays(int levels) {
    Id v = str("leaf");
    for (int k = 0; k < levels; ++k) v = array({v});
    return PropertyList::serialize(v);
}

// Files on the host, in a directory of the test's own that goes with it.
struct TempDir {
    test::TemporaryDeviceRoot directory{"plist_test", test::TemporaryDeviceRoot::ProcessRoot::Leave};
    fs::path path = directory.root();
};

} // namespace

TEST(PropertyList, RoundTripsBinaryAndXml) {
    for (bool xml : {false, true}) {
        const std::string bytes = PropertyList::serialize(sample(), xml);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.rfind("bplist00", 0) == 0, !xml);
        auto d = parsedDict(bytes);
        ASSERT_TRUE(d) << xml;
        EXPECT_TRUE(d->isEqual(sample().get())) << d->description();
        EXPECT_FALSE(objc::isKindOf(d, "NSMutableDictionary"));
        EXPECT_TRUE(objc::cast<Number>(d->objectForKey("enabled"))->isBool());
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("huge"))->kind(), Number::Kind::UInt);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("huge"))->unsignedValue(), UINT64_MAX);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("min"))->kind(), Number::Kind::Int);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("min"))->integerValue(), INT64_MIN);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("ratio"))->kind(), Number::Kind::Double);
        EXPECT_TRUE(equals(d->objectForKey("empty"), ""));
    }
}

TEST(PropertyList, ReadsDatesAsTextAndSkipsData) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><!-- a comment --><dict>
  <key>when</key><date>2021-05-04T12:00:00Z</date>
  <key>blob</key><data>AAEC</data>
  <key>list</key><array><data>AAEC</data><string>kept</string></array>
</dict></plist>)";
    auto d = parsedDict(xml);
    ASSERT_TRUE(d);
    EXPECT_TRUE(equals(d->objectForKey("when"), "2021-05-04T12:00:00Z"));
    EXPECT_FALSE(d->objectForKey("blob"));
    auto list = objc::cast<Array>(d->objectForKey("list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 1u);
    EXPECT_TRUE(equals(list->objectAt(0), "kept"));
}

TEST(PropertyList, InvalidUtf8IsReplacedSoWhatIsWrittenCanBeRead) {
    auto d = parsedDict("<plist><dict><key>k\x9d</key><string>a\xC0\xAF" "b</string></dict></plist>");
    ASSERT_TRUE(d);
    EXPECT_TRUE(equals(d->objectForKey("k\xEF\xBF\xBD"), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b")) << d->description();
    for (bool xml : {false, true}) {
        auto again = parsedDict(PropertyList::serialize(dictionary({{"bad\xff", str("\xED\xA0\x80")}}), xml));
        ASSERT_TRUE(again) << xml;
        EXPECT_TRUE(equals(again->objectForKey("bad\xEF\xBF\xBD"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
    }
}

TEST(PropertyList, NestingUpToTheLimitIsReadAndBeyondIsRefused) {
    EXPECT_EQ(PropertyList::parse(nestedArrays(PropertyList::maxDepth)).error, "");
    EXPECT_EQ(PropertyList::serialize(array({str(std::string(PropertyList::maxDepth, 'x'))})).empty(), false);
    // The writer refuses what the reader would refuse, including a collection holding itself.
    EXPECT_EQ(nestedArrays(PropertyList::maxDepth + 1), "");
    auto loop = mutableArray();
    loop->add(loop);
    EXPECT_EQ(PropertyList::serialize(loop), "");
    loop->clear();
}

TEST(PropertyList, BadInputIsAnErrorNeverACrash) {
    const std::string good = PropertyList::serialize(sample());
    std::string deepXml;
    for (int k = 0; k < 100000; ++k) deepXml += "<array>";
    std::vector<std::string> chain;
    for (uint32_t k = 0; k + 1 < 100000; ++k) chain.push_back("\xA1" + ref(k + 1));
    chain.push_back("\x09");
    std::vector<std::string> shared; // each level refers twice to the next: 2^40 objects expanded
    for (uint32_t k = 0; k < 40; ++k) shared.push_back("\xA2" + ref(k + 1) + ref(k + 1));
    shared.push_back("\x09");
    std::string big = "<plist><string>" + std::string(PropertyList::maxFileSize, 'x') + "</string></plist>";
    big.resize(PropertyList::maxFileSize + 1);

    struct Case { const char* name; std::string bytes; } cases[] = {
        {"empty", ""},
        {"garbage", "hello, world"},
        {"binary garbage", std::string("\x00\xff\x13\x37", 4)},
        {"magic only", "bplist00"},
        {"truncated binary", good.substr(0, good.size() - 5)},
        {"binary with a zeroed trailer", good.substr(0, good.size() - 32) + std::string(32, '\0')},
        {"binary, top object out of range", bplist({"\x09"}, 7)},
        {"binary, reference out of range", bplist({"\xA1" + ref(9)})},
        {"binary referring to itself", bplist({"\xA1" + ref(0)})},
        {"binary nested 100k deep", bplist(chain)},
        {"binary expanding to 2^40 objects", bplist(shared)},
        {"xml nested 100k deep", deepXml},
        {"xml closing tag hidden in a comment", "<plist><array><!-- </array> --><array></array></array></plist>"},
        {"xml with mismatched tags", "<plist><array></dict></plist>"},
        {"xml truncated", "<plist><dict><key>a</key><string>b"},
        {"one byte over the size limit", big},
        {"just data", "<plist><data>AAEC</data></plist>"},
        {"xml key holding a NUL", "<plist><dict><key>a&#x0;b</key><true/></dict></plist>"},
        {"binary key holding a NUL", bplist({"\xD1" + ref(1) + ref(2), std::string("\x52" "a\0", 3), "\x09"})},
        {"binary UTF-16 string holding a NUL", bplist({std::string("\x61\0\0", 3)})},
    };
    for (auto& c : cases) {
        auto r = PropertyList::parse(c.bytes);
        EXPECT_FALSE(r.value) << c.name;
        EXPECT_NE(r.error, "") << c.name;
    }

    // Every prefix of a valid binary list, and many random corruptions of it.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(PropertyList::parse(good.substr(0, n)).value) << n;
    std::mt19937 rng(7);
    for (int k = 0; k < 3000; ++k) {
        std::string bytes = good;
        for (int m = 0; m < 3; ++m) bytes[rng() % bytes.size()] = static_cast<char>(rng());
        (void)PropertyList::parse(bytes);
    }
}

TEST(PropertyList, WritesAtomicallyAndReadsFiles) {
    TempDir dir;
    const std::string path = (dir.path / "com.example.plist").string();
    ASSERT_TRUE(PropertyList::writeFileAtomically(path, sample()));
    auto r = PropertyList::readFile(path);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.value->isEqual(sample().get()));
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(PropertyList::writeFileAtomically(path, dictionary({{"a", integer(1)}}), true));
    struct stat st{};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(PropertyList::readFile(path).value->description(), dictionary({{"a", integer(1)}})->description());

    // A value that cannot be written leaves the file as it was.
    EXPECT_FALSE(PropertyList::writeFileAtomically(path, nullptr));
    EXPECT_FALSE(PropertyList::writeFileAtomically(path, objc::Id(objc::getClass("NSObject")->createInstance())));
    EXPECT_TRUE(PropertyList::readFile(path).value);
    EXPECT_FALSE(PropertyList::writeFileAtomically((dir.path / "no/such/dir.plist").string(), sample()));
}

TEST(PropertyList, UnreadableFilesAreErrors) {
    TempDir dir;
    auto missing = PropertyList::readFile((dir.path / "absent.plist").string());
    EXPECT_TRUE(missing.missing);
    EXPECT_NE(missing.error, "");

    const std::string fifo = (dir.path / "fifo.plist").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = (dir.path / "big.plist").string();
    std::ofstream(big) << "<plist><string>" << std::string(PropertyList::maxFileSize, 'x') << "</string></plist>";
    for (const std::string& p : {dir.path.string(), fifo, big}) {
        auto r = PropertyList::readFile(p);
        EXPECT_FALSE(r.value) << p;
        EXPECT_FALSE(r.missing) << p;
        EXPECT_NE(r.error, "") << p;
    }
}

/*
 * Checks the conversion of property lists between objects, binary or XML bytes, and files, and
 * that malformed, oversized or endlessly nested input gives an error and no value. A mixed value
 * from sample goes through the round-trip, corruption and file tests; it is rebuilt on each call
 * and compared with isEqual. Binary input with bad references, cycles or embedded NULs is
 * assembled by bplist and ref, while XML input is spelled out as text. File tests each work in a
 * directory of their own, so the tests share no state and need no particular order.
 */
#include "foundation/PropertyList.h"

#include "foundation/Array.h"
#include "foundation/Data.h"
#include "foundation/Date.h"
#include "foundation/Dictionary.h"
#include "foundation/KeyedArchiverUID.h"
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

// Covers the values that are easiest to lose: both ends of the signed range, the largest unsigned
// number, empty text, data and containers, a character that needs a surrogate pair in UTF-16, and
// the largest 32-bit archiver UID. The blob is given its length of 3 because a plain literal would
// end at its leading NUL. Several tests compare against a second call, so the result must be the
// same each time.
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
        {"blob", data(std::string("\0\x01\xff", 3))},
        {"emptyBlob", data("")},
        {"blobs", array({data("x"), dictionary({{"d", data("yz")}})})},
        // 2199-01-01 and 1869-01-01: beyond a 32-bit count of seconds from 2001 both ways.
        {"future", date(6248275200.0)},
        {"past", date(-4165516800.0)},
        {"reference", date(0)},
        {"archive", dictionary({{"$top", dictionary({{"root", keyedArchiverUID(1)}})},
                                {"$objects", array({str("$null"), keyedArchiverUID(0xFFFFFFFF)})}})},
    });
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed parse
// therefore still returns, and callers must test the result before they use it.
Ref<Dictionary> parsedDict(const std::string& bytes) {
    auto r = PropertyList::parse(bytes);
    EXPECT_EQ(r.error, "");
    return objc::cast<Dictionary>(r.value);
}

// A binary property list of hand-made objects (4-byte offsets and references).
std::string bplist(const std::vector<std::string>& objects, uint64_t top = 0) {
    // The magic takes 8 bytes, so the first object lies at offset 8; a one-byte object there puts
    // the second at 9. Offsets count from the start of the file, magic included.
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out += o;
    }
    // Appends the low n bytes of v, most significant first: be(258, 4) gives 00 00 01 02.
    auto be = [&](uint64_t v, int n) {
        for (int k = n - 1; k >= 0; --k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    };
    const uint64_t table = out.size();
    for (uint32_t off : offsets) be(off, 4);
    // Starts the 32-byte trailer that a reader finds from the end of the file: six filler bytes,
    // two one-byte sizes, then three 8-byte numbers. The two sizes must agree with the 4 bytes
    // written per offset above and the 4 bytes that ref produces.
    out.append(6, '\0');
    out.push_back(4); // offset size
    out.push_back(4); // reference size
    be(objects.size(), 8);
    // Not checked against the number of objects, so a test can ask for a top object that does not
    // exist.
    be(top, 8);
    be(table, 8);
    return out;
}
// Big-endian like the offset table: ref(9) gives 00 00 00 09. The braces build the string from
// four chars, so zero bytes are kept where a C string would stop.
std::string ref(uint32_t i) {
    return {static_cast<char>(i >> 24), static_cast<char>(i >> 16), static_cast<char>(i >> 8), static_cast<char>(i)};
}
// Counts arrays, not the leaf: two levels give an array in an array around the string. The result
// is empty when the serializer refuses the depth, which the nesting test relies on.
std::string nestedArrays(int levels) {
    Id v = str("leaf");
    for (int k = 0; k < levels; ++k) v = array({v});
    return PropertyList::serialize(v);
}

// Files on the host, in a directory of the test's own that goes with it.
struct TempDir {
    test::TemporaryDeviceRoot directory{"plist_test", test::TemporaryDeviceRoot::ProcessRoot::Leave};
    // Must stay below directory: members are initialised in order of declaration, and this one
    // reads the other.
    fs::path path = directory.root();
};

} // namespace

TEST(PropertyList, RoundTripsBinaryAndXml) {
    for (bool xml : {false, true}) {
        const std::string bytes = PropertyList::serialize(sample(), xml);
        ASSERT_FALSE(bytes.empty());
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // prefix test: binary output must have the magic and XML output must not.
        EXPECT_EQ(bytes.rfind("bplist00", 0) == 0, !xml);
        auto d = parsedDict(bytes);
        ASSERT_TRUE(d) << xml;
        EXPECT_TRUE(d->isEqual(sample().get())) << d->description();
        EXPECT_FALSE(objc::isKindOf(d, "NSMutableDictionary"));
        // The kind is checked as well as the value: true must come back as a boolean rather than
        // the number 1, and UINT64_MAX as unsigned rather than as a double or a negative integer.
        EXPECT_TRUE(objc::cast<Number>(d->objectForKey("enabled"))->isBool());
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("huge"))->kind(), Number::Kind::UInt);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("huge"))->unsignedValue(), UINT64_MAX);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("min"))->kind(), Number::Kind::Int);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("min"))->integerValue(), INT64_MIN);
        EXPECT_EQ(objc::cast<Number>(d->objectForKey("ratio"))->kind(), Number::Kind::Double);
        EXPECT_TRUE(equals(d->objectForKey("empty"), ""));
    }
}

TEST(PropertyList, DatesDataAndUidsAreReadAsThePlatformWritesThem) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>when</key><date>2199-01-01T00:00:00Z</date>
  <key>then</key><date>1869-01-01T00:00:00Z</date>
  <key>blob</key><data>
    AAEC
  </data>
  <key>uid</key><dict><key>CF$UID</key><integer>7</integer></dict>
  <key>notUid</key><dict><key>CF$UID</key><string>7</string></dict>
</dict></plist>)";
    auto d = parsedDict(xml);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->objectForKey("when")->isEqual(date(6248275200.0).get())) << d->description();
    EXPECT_TRUE(d->objectForKey("then")->isEqual(date(-4165516800.0).get())) << d->description();
    EXPECT_EQ(d->objectForKey("when")->description(), "2199-01-01 00:00:00 +0000");
    // The base64 text AAEC stands for the bytes 0, 1 and 2; the line breaks and indentation around
    // it must not count as data.
    EXPECT_TRUE(d->objectForKey("blob")->isEqual(data(std::string("\0\1\2", 3)).get()));
    // A dictionary holding CF$UID with an integer turns into a UID object, while the same key with
    // a string stays an ordinary dictionary, as the next check shows.
    EXPECT_TRUE(d->objectForKey("uid")->isEqual(keyedArchiverUID(7).get()));
    EXPECT_TRUE(objc::cast<Dictionary>(d->objectForKey("notUid")));

    // A binary date keeps its fraction of a second; the writer keeps it too.
    auto precise = parsedDict(PropertyList::serialize(dictionary({{"t", date(-4165516800.25)}})));
    ASSERT_TRUE(precise);
    // A quarter of a second has an exact binary representation at this magnitude, so the
    // comparison can demand equality without a tolerance.
    EXPECT_EQ(objc::cast<Date>(precise->objectForKey("t"))->timeIntervalSinceReferenceDate(), -4165516800.25);
}

TEST(PropertyList, ValidXmlIsReadInEveryForm) {
    // Puts a byte-order mark in front and splits each unit by hand, so the result does not depend
    // on the host's byte order: '<' becomes 00 3C in big-endian and 3C 00 in little-endian.
    // Characters such as 😀 are already two surrogate units in the literal and pass through as
    // such.
    auto utf16 = [](std::u16string_view text, bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : text) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    // Each spelling below must give this same value, so whatever a comment or DOCTYPE contains
    // must leave no trace in it.
    const Id expected = dictionary({{"a", str("x<y & z")}, {"list", array({boolean(true), integer(3)})}});
    struct Case { const char* name; std::string bytes; } cases[] = {
        {"plain", "<plist><dict><key>a</key><string>x&lt;y &amp; z</string>"
                  "<key>list</key><array><true/><integer>3</integer></array></dict></plist>"},
        {"markup inside comments",
         "<plist><!-- <dict> </array> <b> --><dict><key>a</key><!--</key>--><string>x&lt;y &amp; z</string>"
         "<key>list</key><array><true/><!-- <integer>9</integer> --><integer>3</integer></array></dict></plist>"},
        {"CDATA holding markup", "<plist><dict><key>a</key><string><![CDATA[x<y & z]]></string>"
                                 "<key>list</key><array><true></true><integer><![CDATA[3]]></integer></array></dict></plist>"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                  "<dict ><key>a</key><string>x&lt;y &amp; z</string><key>list</key>"
                                  "<array><true /><integer> 3 </integer></array ></dict></plist>"},
        {"DOCTYPE with an internal subset", "<!DOCTYPE plist [ <!ELEMENT plist ANY> <!-- > --> ]>"
                                            "<plist><dict><key>a</key><string>x&lt;y &amp; z</string><key>list</key>"
                                            "<array><true/><integer>3</integer></array></dict></plist>"},
        {"UTF-16 little-endian", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><dict><key>a</key>"
                                       u"<string>x&lt;y &amp; z</string><key>list</key><array><true/>"
                                       u"<integer>3</integer></array></dict></plist>", false)},
        {"UTF-16 big-endian", utf16(u"<plist><dict><key>a</key><string>x&lt;y &amp; z</string><key>list</key>"
                                    u"<array><true/><integer>3</integer></array></dict></plist>", true)},
    };
    for (auto& c : cases) {
        auto r = PropertyList::parse(c.bytes);
        ASSERT_EQ(r.error, "") << c.name;
        EXPECT_TRUE(r.value->isEqual(expected.get())) << c.name << ": " << r.value->description();
    }
    // The lone byte E9 is é in ISO-8859-1 but malformed as UTF-8, so this passes when the declared
    // encoding is honoured and the text converted.
    auto latin1 = parsedDict("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict><key>k</key>"
                             "<string>Caf\xE9</string></dict></plist>");
    ASSERT_TRUE(latin1);
    EXPECT_TRUE(equals(latin1->objectForKey("k"), "Café"));
    auto u = parsedDict(utf16(u"<plist><dict><key>名前</key><string>مجلد 😀</string></dict></plist>", false));
    ASSERT_TRUE(u);
    EXPECT_TRUE(equals(u->objectForKey("名前"), "مجلد 😀"));
}

TEST(PropertyList, XmlIntegersAreReadAsThePlatformReadsThem) {
    // A null value marks text that must be refused. Leading zeros do not mean octal, so 010 is
    // ten. The limits are tried on both sides: 18446744073709551615 still fits as unsigned, and
    // one more is an error rather than a wrapped or rounded number.
    struct Case { const char* text; Id value; } cases[] = {
        {"010", integer(10)}, {"08", integer(8)}, {"-007", integer(-7)}, {"+5", integer(5)}, {" \n 42 \t", integer(42)},
        {"0x1F", integer(31)}, {"0XfF", integer(255)}, {"-0x10", integer(-16)}, {"-0", integer(0)},
        {"9223372036854775807", integer(INT64_MAX)}, {"-9223372036854775808", integer(INT64_MIN)},
        {"18446744073709551615", unsignedInteger(UINT64_MAX)}, {"0xFFFFFFFFFFFFFFFF", unsignedInteger(UINT64_MAX)},
        {"", nullptr}, {"abc", nullptr}, {"1.5", nullptr}, {"12abc", nullptr}, {"0x", nullptr}, {"- 5", nullptr},
        {"18446744073709551616", nullptr}, {"-9223372036854775809", nullptr}, {"0x1FFFFFFFFFFFFFFFF", nullptr},
    };
    for (auto& c : cases) {
        auto r = PropertyList::parse(std::string("<plist><array><integer>") + c.text + "</integer></array></plist>");
        if (!c.value) {
            EXPECT_FALSE(r.value) << c.text;
            // The message must name the integer, which shows that the number was refused and not
            // the markup around it.
            EXPECT_NE(r.error.find("integer"), std::string::npos) << c.text << ": " << r.error;
            continue;
        }
        ASSERT_EQ(r.error, "") << c.text;
        auto n = objc::cast<Number>(objc::cast<Array>(r.value)->objectAt(0));
        ASSERT_TRUE(n) << c.text;
        EXPECT_TRUE(n->isEqual(c.value.get())) << c.text << " read as " << n->description();
        // Compares the kind too, so that INT64_MAX stays signed and just the values above it
        // become unsigned.
        EXPECT_EQ(n->kind(), objc::cast<Number>(c.value)->kind()) << c.text;
    }
}

TEST(PropertyList, LargeListsAreReadAndTheLimitIsStructure) {
    // Some 3 MiB of layout-like content: far beyond the old 1 MiB limit, well within a phone's.
    std::string big = "<plist><array>";
    // An entry takes at least 50 bytes, so 70000 of them come to 3.5 million or more, above the
    // 3145728 asserted below.
    for (int k = 0; k < 70000; ++k) big += "<string>com.example.app" + std::to_string(k) + ".with.a.long.name</string>";
    big += "</array></plist>";
    ASSERT_GT(big.size(), size_t(3) << 20);
    auto r = PropertyList::parse(big);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(objc::cast<Array>(r.value)->count(), 70000u);

    std::string many = "<plist><array>";
    // The enclosing array counts as an object as well, so maxObjects elements make one more than
    // the limit.
    for (size_t k = 0; k < PropertyList::maxObjects; ++k) many += "<true/>";
    many += "</array></plist>";
    EXPECT_NE(PropertyList::parse(many).error.find("too many objects"), std::string::npos);
}

TEST(PropertyList, InvalidUtf8IsReplacedSoWhatIsWrittenCanBeRead) {
    // The second literal is split before b because b is a hex digit and would otherwise be taken
    // into the \xAF escape.
    auto d = parsedDict("<plist><dict><key>k\x9d</key><string>a\xC0\xAF" "b</string></dict></plist>");
    ASSERT_TRUE(d);
    // Each malformed byte here becomes its own U+FFFD: one for 9D, two for C0 AF, and below three
    // for the encoded surrogate ED A0 80.
    EXPECT_TRUE(equals(d->objectForKey("k\xEF\xBF\xBD"), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b")) << d->description();
    for (bool xml : {false, true}) {
        auto again = parsedDict(PropertyList::serialize(dictionary({{"bad\xff", str("\xED\xA0\x80")}}), xml));
        ASSERT_TRUE(again) << xml;
        EXPECT_TRUE(equals(again->objectForKey("bad\xEF\xBF\xBD"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
    }
}

TEST(PropertyList, NestingUpToTheLimitIsReadAndBeyondIsRefused) {
    // Were the serializer to refuse this depth, it would return an empty string and parsing that
    // would fail, so one check covers both the writer and the reader at the limit.
    EXPECT_EQ(PropertyList::parse(nestedArrays(PropertyList::maxDepth)).error, "");
    // A string with as many characters as the depth limit is still a single level; length must not
    // count as nesting.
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
    // Object k is a one-element array that refers to object k + 1, which gives 99999 arrays around
    // a final true. A reader that recursed without a limit could exhaust its stack here.
    for (uint32_t k = 0; k + 1 < 100000; ++k) chain.push_back("\xA1" + ref(k + 1));
    chain.push_back("\x09");
    std::vector<std::string> shared; // each level refers twice to the next: 2^40 objects expanded
    // The file holds just 41 objects, so a limit on the object table would not catch it.
    // References have to be counted as they are followed: three levels already reach the leaf 8
    // times.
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
        {"xml with mismatched tags", "<plist><array></dict></plist>"},
        {"xml with a tag of no property list", "<plist><array><b>x</b></array></plist>"},
        {"xml with an unterminated comment", "<plist><array><!-- </array></plist>"},
        {"xml with text between elements", "<plist><array>junk<true/></array></plist>"},
        {"xml with a second top-level value", "<plist><true/><false/></plist>"},
        {"xml truncated", "<plist><dict><key>a</key><string>b"},
        {"one byte over the size limit", big},
        {"xml key holding a NUL", "<plist><dict><key>a&#x0;b</key><true/></dict></plist>"},
        {"binary key holding a NUL", bplist({"\xD1" + ref(1) + ref(2), std::string("\x52" "a\0", 3), "\x09"})},
        {"binary UTF-16 string holding a NUL", bplist({std::string("\x61\0\0", 3)})},
    };
    for (auto& c : cases) {
        // A failure must show in both fields: no value, and a reason that is not empty.
        auto r = PropertyList::parse(c.bytes);
        EXPECT_FALSE(r.value) << c.name;
        EXPECT_NE(r.error, "") << c.name;
    }

    // Every prefix of a valid binary list that keeps its magic (a shorter one is an OpenStep
    // string such as "bplist0"), and many random corruptions of it.
    for (size_t n = 8; n < good.size(); ++n) EXPECT_FALSE(PropertyList::parse(good.substr(0, n)).value) << n;
    // The fixed seed makes each run try the same 3000 corruptions, so a failure can be repeated.
    // Up to three bytes change each time. The outcome is ignored because a damaged list may still
    // be valid; what counts is that parse returns.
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
    // Counts regular files after the write; the list itself must be the single one.
    for (auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(PropertyList::writeFileAtomically(path, dictionary({{"a", integer(1)}}), true));
    // Zeroed, so if stat fails the mode reads as 0 and the check below fails instead of passing by
    // accident.
    struct stat st{};
    ::stat(path.c_str(), &st);
    // The permissions set before the overwrite must survive it. A replacement created as a new
    // file does not inherit them by itself, so the writer has to carry them over.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(PropertyList::readFile(path).value->description(), dictionary({{"a", integer(1)}})->description());

    // A value that cannot be written leaves the file as it was.
    EXPECT_FALSE(PropertyList::writeFileAtomically(path, nullptr));
    EXPECT_FALSE(PropertyList::writeFileAtomically(path, objc::Id(objc::getClass("NSObject")->createInstance())));
    EXPECT_TRUE(PropertyList::readFile(path).value);
    // The parent directories do not exist, and the write must report that as a failure.
    EXPECT_FALSE(PropertyList::writeFileAtomically((dir.path / "no/such/dir.plist").string(), sample()));
}

TEST(PropertyList, UnreadableFilesAreErrors) {
    TempDir dir;
    auto missing = PropertyList::readFile((dir.path / "absent.plist").string());
    // The missing flag separates an absent file from one that exists but cannot be read; the loop
    // below expects it to be false for the latter.
    EXPECT_TRUE(missing.missing);
    EXPECT_NE(missing.error, "");

    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // reader that opened it like a plain file would hang the test.
    const std::string fifo = (dir.path / "fifo.plist").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = (dir.path / "big.plist").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before readFile sees it. The tags around the text take it over the size limit.
    std::ofstream(big) << "<plist><string>" << std::string(PropertyList::maxFileSize, 'x') << "</string></plist>";
    for (const std::string& p : {dir.path.string(), fifo, big}) {
        auto r = PropertyList::readFile(p);
        EXPECT_FALSE(r.value) << p;
        EXPECT_FALSE(r.missing) << p;
        EXPECT_NE(r.error, "") << p;
    }
}

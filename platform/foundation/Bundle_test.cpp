/*
 * Checks the parsing of strings tables and the look-ups a bundle makes with them. The parser tests
 * hand bytes straight to the parser and compare the whole resulting table, or expect a refusal
 * with an error text. The bundle tests build a directory under a temporary device root and then
 * ask mostly through Objective-C messages, so the registered methods are exercised along with the
 * logic behind them. The device's languages are set by writing its global preferences file. A
 * bundle looks files up anew on each call but keeps its Info.plist, so a test that rewrites the
 * latter must open the bundle again.
 */
#include "Bundle.h"

#include "Array.h"
#include "Dictionary.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "StringsFile.h"
#include "testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using objc::Id;
using objc::send;

// ---- Strings tables ---------------------------------------------------------------------------

struct TextCase {
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only letters, digits and underscores.
    const char* name;
    std::string source;
    ns::StringsFile::Table expected;
};

class StringsText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StringsText, Parses) {
    ns::StringsFile::Result r = ns::StringsFile::parse(GetParam().source);
    // Stops the test here when there is no table, since the next line dereferences it.
    ASSERT_TRUE(r.table) << r.error;
    EXPECT_EQ(*r.table, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StringsText,
    ::testing::Values(
        TextCase{"Plain", "\"Add\" = \"Ajouter\";\n\"Cancel\" = \"Annuler\";",
                 {{"Add", "Ajouter"}, {"Cancel", "Annuler"}}},
        TextCase{"Escapes", R"("q" = "say \"hi\"\\ \n\t end"; "u" = "\U00e9\u20AC"; "o" = "\101\060";)",
                 {{"q", "say \"hi\"\\ \n\t end"}, {"u", "é€"}, {"o", "A0"}}},
        TextCase{"SurrogatePairJoined", R"("emoji" = "\UD83D\UDE00"; "lone" = "\UD83Dx";)",
                 {{"emoji", "\U0001F600"}, {"lone", "\uFFFDx"}}},
        TextCase{"Comments", "/* header\n * \"not\" = \"this\"; */\n// line \"x\" = \"y\";\n\"a\" /* in */ = // here\n \"b\";",
                 {{"a", "b"}}},
        TextCase{"BareWordsAndKeyOnly", "menu.title = Corbelle; \"Alone\"; path = a/b:c;",
                 {{"menu.title", "Corbelle"}, {"Alone", "Alone"}, {"path", "a/b:c"}}},
        TextCase{"LaterEntryWins", "\"k\" = \"1\"; \"k\" = \"2\";", {{"k", "2"}}},
        TextCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF\"k\" = \"v\";", {{"k", "v"}}},
        TextCase{"InvalidUtf8Replaced", "\"k\" = \"a\xFF" "b\";", {{"k", "a\uFFFDb"}}},
        TextCase{"Empty", "  \n/* nothing */", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The old property list style: braces around the entries, either kind of quote, and a bare word as
// a value.
TEST(StringsFile, BracedTableWithSingleQuotes) {
    auto r = ns::StringsFile::parse("{ 'a' = 'b'; \"c\" = d; }");
    ASSERT_TRUE(r.table) << r.error;
    EXPECT_EQ(*r.table, (ns::StringsFile::Table{{"a", "b"}, {"c", "d"}}));
}

TEST(StringsFile, Utf16WithByteOrderMark) {
    // Writes the byte order mark and then each 16-bit unit in the same order: "F", U+0046, gives
    // 00 46 when big and 46 00 when little. A character beyond U+FFFF is already two units in a
    // u16string, so it comes out as a surrogate pair.
    auto utf16 = [](const std::u16string& s, bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : s) {
            char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            // The braces make a string of these two bytes; parentheses would take the first as a
            // repeat count.
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    for (bool big : {false, true}) {
        // The Arabic letters have a high byte other than zero and the emoji needs a surrogate
        // pair, so swapped bytes or unjoined halves would change the result.
        auto r = ns::StringsFile::parse(utf16(u"\"Folder\" = \"مجلد\"; \"e\" = \"\U0001F600\";", big));
        ASSERT_TRUE(r.table) << r.error;
        EXPECT_EQ(*r.table, (ns::StringsFile::Table{{"Folder", "مجلد"}, {"e", "\U0001F600"}})) << big;
    }
}

// One fault anywhere costs the whole table: the text with the open comment starts with a complete
// entry for "a", yet no table comes back. A doubled single quote is no escape either, so 'it''s'
// is refused.
TEST(StringsFile, MalformedTablesAreRefusedWhole) {
    for (const char* bad : {"\"a\" = \"b\"", "\"a\" = \"b;", "\"a\" = ;", "= \"b\";", "\"a\" \"b\";",
                            "\"a\" = \"b\"; /* open", "{ \"a\" = \"b\";", "{ \"a\" = \"b\"; } extra",
                            "\"a\" = (\"b\");", "{ 'a' = 'it''s'; }"}) {
        auto r = ns::StringsFile::parse(bad);
        EXPECT_FALSE(r.table) << bad;
        EXPECT_FALSE(r.error.empty()) << bad;
    }
}

TEST(StringsFile, PropertyListForms) {
    auto dict = ns::mutableDictionary();
    dict->set("Add", ns::str("Hinzufügen"));
    dict->set("count", ns::integer(3)); // not a string: left out
    for (bool xml : {false, true}) {
        auto r = ns::StringsFile::parse(ns::PropertyList::serialize(dict, xml));
        ASSERT_TRUE(r.table) << r.error;
        EXPECT_EQ(*r.table, (ns::StringsFile::Table{{"Add", "Hinzufügen"}})) << xml;
    }
    // A well-formed list with an array at its root has no keys, so it is not a table.
    EXPECT_FALSE(ns::StringsFile::parse(ns::PropertyList::serialize(ns::array({ns::str("x")}))).table);
    EXPECT_FALSE(ns::StringsFile::parse("<?xml version=\"1.0\"?><plist><dict><key>a</key>").table);
    // One byte over the limit. Spaces alone would parse as an empty table, as the Empty case
    // shows, so only the size can be the reason for the refusal.
    EXPECT_FALSE(ns::StringsFile::parse(std::string(ns::StringsFile::maxFileSize + 1, ' ')).table);
}

// ---- Bundles on a device ----------------------------------------------------------------------

class BundleOnDevice : public ::testing::Test {
protected:
    // Has no trailing slash: the tests append "/name" to it and compare answers with it as text.
    static constexpr const char* bundle = "/Library/Application Support/Test.bundle";

    // Makes the directory setLanguages writes into but no preferences file, so a test starts
    // without device languages and gets the development language.
    void SetUp() override {
        ASSERT_TRUE(device_.makeDirectories("/var/mobile/Library/Preferences"));
        ASSERT_TRUE(device_.makeDirectories(bundle));
    }
    fs::path host(const std::string& devicePath) const { return device_.path(devicePath); }
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // runs on.
    void write(const std::string& devicePath, const std::string& bytes) { ASSERT_TRUE(device_.write(devicePath, bytes)); }
    // Replaces the whole preferences file, with the languages in order of preference, first choice
    // first.
    void setLanguages(std::vector<std::string> languages) {
        auto list = ns::mutableArray();
        for (auto& l : languages) list->add(ns::str(l));
        auto prefs = ns::mutableDictionary();
        prefs->set("AppleLanguages", list);
        ASSERT_TRUE(ns::PropertyList::writeFileAtomically(
            host("/var/mobile/Library/Preferences/.GlobalPreferences.plist").string(), prefs));
    }
    // Opens a bundle as a client would, by alloc and initWithPath:, so a refused path shows as
    // none.
    Id open(const std::string& devicePath = bundle) {
        return send<Id>(send<Id>(objc::getClass("NSBundle"), "alloc"), "initWithPath:", Id(ns::str(devicePath)));
    }
    // A null pointer is sent as none, which is a different input from an empty string object. A
    // resource that is not found comes out as "".
    static std::string resource(const Id& b, const char* name, const char* type) {
        return ns::text(send<Id>(b, "pathForResource:ofType:", name ? Id(ns::str(name)) : Id(),
                                 type ? Id(ns::str(type)) : Id()));
    }
    static Id localized(const Id& b, Id key, Id value, Id table = Id()) {
        return send<Id>(b, "localizedStringForKey:value:table:", key, value, table);
    }
    // Made anew with the fixture for each test, so files and languages written by one test do not
    // reach the next.
    ns::test::TemporaryDeviceRoot device_{"bundle"};
};

TEST_F(BundleOnDevice, OnlyAReadableDirectoryIsABundle) {
    Id b = open();
    ASSERT_TRUE(b);
    EXPECT_TRUE(ns::equals(send<Id>(b, "bundlePath"), bundle));
    EXPECT_TRUE(open(std::string(bundle) + "/"));
    EXPECT_FALSE(open("/Library/Application Support/Missing.bundle"));
    write("/Library/file.bundle", "not a directory");
    EXPECT_FALSE(open("/Library/file.bundle"));
    // This path leads back to the existing bundle, so the refusal is due to the ".." itself and
    // not to a missing directory.
    EXPECT_FALSE(open("/Library/Application Support/Test.bundle/../Test.bundle"));
    EXPECT_FALSE(open("relative/Test.bundle"));
    EXPECT_FALSE(send<Id>(send<Id>(objc::getClass("NSBundle"), "alloc"), "initWithPath:", Id()));
}

TEST_F(BundleOnDevice, ResourcesFromTheTopDirectoryThenTheLanguages) {
    write(std::string(bundle) + "/icon.png", "png");
    write(std::string(bundle) + "/en.lproj/flag.png", "png");
    write(std::string(bundle) + "/images/sub.png", "png");
    Id b = open();
    EXPECT_EQ(resource(b, "icon", "png"), std::string(bundle) + "/icon.png");
    EXPECT_EQ(resource(b, "icon", ".png"), std::string(bundle) + "/icon.png");
    EXPECT_EQ(resource(b, "icon.png", nullptr), std::string(bundle) + "/icon.png");
    // No languages are set, so en.lproj is searched because "en" is the default development
    // language.
    EXPECT_EQ(resource(b, "flag", "png"), std::string(bundle) + "/en.lproj/flag.png");
    EXPECT_EQ(resource(b, "images/sub", "png"), std::string(bundle) + "/images/sub.png");
    // "../Test.bundle/icon" would lead to the icon.png written above; the empty answer shows that
    // climbing out is refused even when the way leads back in.
    for (auto [name, type] : std::vector<std::pair<const char*, const char*>>{
             {"icon", "jpg"}, {"missing", "png"}, {nullptr, "png"}, {"", "png"}, {"../Test.bundle/icon", "png"},
             {"/icon", "png"}, {"icon", "/png"}})
        EXPECT_EQ(resource(b, name, type), "") << (name ? name : "(none)") << "." << type;
}

TEST_F(BundleOnDevice, StringsInTheDevicesLanguageFallingBackToTheDevelopmentLanguage) {
    write(std::string(bundle) + "/en.lproj/Localizable.strings", "\"Add\" = \"Add\"; \"Only\" = \"English only\";");
    write(std::string(bundle) + "/es.lproj/Localizable.strings", "\"Add\" = \"Añadir\";");
    auto xml = ns::mutableDictionary();
    xml->set("Add", ns::str("Añadir (AR)"));
    // This table is an XML property list while the others are plain text: both forms must work
    // under the same file name.
    write(std::string(bundle) + "/es-AR.lproj/Localizable.strings", ns::PropertyList::serialize(xml, true));
    write(std::string(bundle) + "/es.lproj/Menu.strings", "\"Add\" = \"Añadir al menú\";");

    // One object serves the whole test while the preferences change beneath it, which shows that
    // the languages are read at each look-up.
    Id b = open();
    auto lookUp = [&](const char* key, const char* table = nullptr) {
        // The key is passed as the value too, so a missing entry reads as the key itself.
        return ns::text(localized(b, ns::str(key), ns::str(key), table ? Id(ns::str(table)) : Id()));
    };
    EXPECT_EQ(lookUp("Add"), "Add"); // no preferences: "en"
    setLanguages({"es"});
    EXPECT_EQ(lookUp("Add"), "Añadir");
    EXPECT_EQ(lookUp("Only"), "English only"); // the key is only in the development language
    EXPECT_EQ(lookUp("Add", "Menu"), "Añadir al menú");
    // Both es-AR.lproj and es.lproj could serve this language; the one with the same region wins.
    setLanguages({"es-AR", "en"});
    EXPECT_EQ(lookUp("Add"), "Añadir (AR)");
    // There is no de.lproj, so the answer comes from en.lproj.
    setLanguages({"de"});
    EXPECT_EQ(lookUp("Add"), "Add");
    EXPECT_EQ(lookUp("Nowhere"), "Nowhere");
}

TEST_F(BundleOnDevice, DevelopmentLanguageFromInfoPlist) {
    auto info = ns::mutableDictionary();
    info->set("CFBundleDevelopmentLanguage", ns::str("fr"));
    info->set("CFBundleIdentifier", ns::str("com.velmaro.test"));
    write(std::string(bundle) + "/Info.plist", ns::PropertyList::serialize(info));
    write(std::string(bundle) + "/fr.lproj/Localizable.strings", "\"Add\" = \"Ajouter\";");
    write(std::string(bundle) + "/en.lproj/Localizable.strings", "\"Add\" = \"Add (en)\";");
    // No it.lproj exists, so the development language decides: "fr" from the Info.plist, although
    // en.lproj holds the key as well.
    setLanguages({"it"});
    Id b = open();
    EXPECT_TRUE(ns::equals(send<Id>(b, "bundleIdentifier"), "com.velmaro.test"));
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Add"), Id()), "Ajouter"));

    // a development language that would climb out of the bundle is not used
    info->set("CFBundleDevelopmentLanguage", ns::str("../fr"));
    write(std::string(bundle) + "/Info.plist", ns::PropertyList::serialize(info));
    // Opens a second bundle because the first keeps the Info.plist it has read. The cast is needed
    // because developmentLanguage is a C++ method without a message of its own.
    EXPECT_EQ(objc::cast<ns::Bundle>(open())->developmentLanguage(), "en");
}

TEST_F(BundleOnDevice, TheLanguageIsTheBestMatchOverTheWholeListThenTheDevelopmentRegion) {
    auto info = ns::mutableDictionary();
    info->set("CFBundleDevelopmentRegion", ns::str("English"));
    write(std::string(bundle) + "/Info.plist", ns::PropertyList::serialize(info));
    // Each table's entry is the name of its own directory, so the string found tells which
    // localization was chosen.
    for (const char* dir : {"English", "German", "zh_CN", "zh_TW", "fr-CA", "pt"})
        write(std::string(bundle) + "/" + dir + ".lproj/Localizable.strings", std::string("\"Add\" = \"") + dir + "\";");
    // For "it", "de" nothing serves Italian, so the second language is used instead of the
    // development region. "zh-Hant-HK" gets zh_TW by its script although the region differs, "fr"
    // takes the French of another region, and "pt-BR" falls back to plain pt. Only "ja" matches
    // nothing and ends at the development region.
    struct Case { std::vector<std::string> languages; const char* expected; } cases[] = {
        {{"de-DE"}, "German"},          {{"it", "de"}, "German"},        {{"zh-Hant-TW"}, "zh_TW"},
        {{"zh-Hant-HK"}, "zh_TW"},      {{"zh-Hans-CN", "de"}, "zh_CN"}, {{"fr"}, "fr-CA"},
        {{"pt-BR"}, "pt"},              {{"ja"}, "English"},             {{"en-GB"}, "English"},
    };
    for (const Case& c : cases) {
        setLanguages(c.languages);
        EXPECT_TRUE(ns::equals(localized(open(), ns::str("Add"), Id()), c.expected)) << c.languages.front();
    }
    setLanguages({"de"});
    EXPECT_TRUE(ns::equals(localized(open(), ns::str("Nowhere"), Id()), "Nowhere"));
}

// A bundle's files linked elsewhere are read as the device sees them: a link to another place on
// the device is followed; one to this machine's files (a host path, nothing on the device) reads
// as missing.
TEST_F(BundleOnDevice, LinkedFilesAreReadOnTheDeviceOnly) {
    // Stands for files outside the device. The paths must go on resolving under device_, or the
    // links below would lead to files on the device.
    const ns::test::TemporaryDeviceRoot elsewhere("bundle-host", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    auto info = ns::mutableDictionary();
    info->set("CFBundleIdentifier", ns::str("com.velmaro.outside"));
    ASSERT_TRUE(elsewhere.write("/Info.plist", ns::PropertyList::serialize(info)));
    ASSERT_TRUE(elsewhere.write("/Localizable.strings", "\"Add\" = \"from the host\";"));
    // The link's target is a full host path. Read as a device path it is looked for under the
    // device root, where nothing has that name.
    fs::create_symlink(elsewhere.path("/Info.plist"), host(std::string(bundle) + "/Info.plist"));
    ASSERT_TRUE(device_.makeDirectories(std::string(bundle) + "/en.lproj"));
    fs::create_symlink(elsewhere.path("/Localizable.strings"), host(std::string(bundle) + "/en.lproj/Localizable.strings"));
    write("/Library/Shared/Menu.strings", "\"Add\" = \"from the device\";");
    // This target is a device path, so the link leads to the file written above only when it is
    // followed under the device root.
    fs::create_symlink("/Library/Shared/Menu.strings", host(std::string(bundle) + "/en.lproj/Menu.strings"));

    Id b = open();
    EXPECT_EQ(send<Id>(b, "bundleIdentifier"), nullptr);
    // The key comes back instead of "from the host": the linked table counts as missing.
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Add"), Id()), "Add"));
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Add"), Id(), ns::str("Menu")), "from the device"));
}

TEST_F(BundleOnDevice, MissingEntriesGiveTheValueOrTheKey) {
    write(std::string(bundle) + "/en.lproj/Localizable.strings", "\"Add\" = \"Add it\";");
    write(std::string(bundle) + "/en.lproj/Broken.strings", "\"Add\" = \"unterminated;");
    Id b = open();
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Gone"), ns::str("fallback")), "fallback"));
    // An empty value counts as no value, so the key is returned.
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Gone"), ns::str("")), "Gone"));
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Gone"), Id()), "Gone"));
    EXPECT_TRUE(ns::equals(localized(b, Id(), ns::str("v")), "v"));
    EXPECT_TRUE(ns::equals(localized(b, Id(), Id()), ""));
    // Gives the key and not "Add it": a table that cannot be parsed has no entries, and the
    // look-up does not turn to Localizable instead.
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Add"), Id(), ns::str("Broken")), "Add"));
    // Followed literally, this table name would reach the file whose entry is "Add it"; the answer
    // "Add" is the key, so the name was refused.
    EXPECT_TRUE(ns::equals(localized(b, ns::str("Add"), Id(), ns::str("../en.lproj/Localizable")), "Add"));
}

} // namespace

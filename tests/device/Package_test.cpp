// The deliverables' package and the device's dpkg database: what the package holds, installing,
// listing and removing it and other packages on a device, and what a device refuses.
#include "SimDeviceRunner.h"
#include "TempDevice.h"

#include "foundation/testing/TemporaryDeviceRoot.h"
#include "sim/device/DeviceLayout.h"
#include "sim/packages/DevicePackages.h"
#include "sim/hostcommand/HostCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace devicetest {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The build passes in the path of the finished package, so the package must have been built before
// these tests run.
const std::string package = CORBELLE_PACKAGE;

// The architecture dpkg reports for this machine, for example amd64. The line end is cut off
// because the value goes into a control file, where an empty line would end the paragraph, and
// into the text of expected fields.
std::string architecture() {
    std::string a = SimDeviceRunner::run("/usr/bin/dpkg", {"--print-architecture"}).out;
    while (!a.empty() && a.back() == '\n') a.pop_back();
    return a;
}

// A package built here: control fields, files by device path ("" content: a directory; "->x": a
// link to x), maintainer scripts by name.
std::string makePackage(const std::string& dir, const std::string& name, std::map<std::string, std::string> fields,
                        const std::map<std::string, std::string>& files, const std::map<std::string, std::string>& scripts = {}) {
    const std::string stage = dir + "/" + name + "-stage";
    fs::create_directories(stage + "/DEBIAN");
    // emplace leaves an existing key alone, so these are only defaults: a caller that passes
    // Architecture "armhf" keeps it and still gets Version "1.0".
    fields.emplace("Package", name);
    fields.emplace("Version", "1.0");
    fields.emplace("Architecture", architecture());
    fields.emplace("Maintainer", "Test <test@example.com>");
    fields.emplace("Description", "a test package");
    std::ofstream control(stage + "/DEBIAN/control");
    for (const auto& [k, v] : fields) control << k << ": " << v << "\n";
    // Closed by hand because dpkg-deb reads the file while this function is still running; text
    // left in the stream's buffer would be missing from the package.
    control.close();
    for (const auto& [path, content] : files) {
        const fs::path p = stage + path;
        fs::create_directories(p.parent_path());
        // Empty content stands for a directory, so an empty file cannot be asked for. For a link
        // the first two characters are cut off: "->../../.." makes a link to "../../..", and the
        // target need not exist.
        if (content.empty()) fs::create_directories(p);
        else if (content.rfind("->", 0) == 0) fs::create_symlink(content.substr(2), p);
        else std::ofstream(p) << content;
    }
    for (const auto& [script, body] : scripts) {
        std::ofstream(stage + "/DEBIAN/" + script) << body;
        // This is mode 0755. dpkg-deb refuses to build a package whose maintainer scripts are not
        // executable, and then the test would never reach the device's own refusal.
        fs::permissions(stage + "/DEBIAN/" + script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                         fs::perms::others_read | fs::perms::others_exec);
    }
    // Directory modes are set outright so that the umask of whoever runs the test does not end up
    // in the package. Links are passed over, because changing permissions through one would change
    // its target, which may lie outside the stage.
    for (const auto& e : fs::recursive_directory_iterator(stage))
        if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms(0755));
    // The iterator visits what is inside the stage but not the stage itself, which becomes the
    // package's top directory.
    fs::permissions(stage, fs::perms(0755));
    const std::string deb = dir + "/" + name + ".deb";
    // The stage belongs to whoever runs the test; this option records root as the owner of the
    // files without needing root.
    CommandResult r = SimDeviceRunner::run("/usr/bin/dpkg-deb", {"--root-owner-group", "--build", stage, deb});
    EXPECT_EQ(r.status, 0) << r.describe();
    return deb;
}

// Gives null for a package that is not listed. Callers test for that directly, or look up a field
// in it, which yields null again and fails the comparison without throwing.
json packageNamed(const json& list, const std::string& name) {
    for (const auto& p : list)
        if (p["package"] == name) return p;
    return json();
}

// The spaces on both sides make the whole name match, not a part of a longer one, and -W keeps
// each section on one line. When readelf cannot read the file the answer is false, the same as for
// a missing section.
bool hasSection(const std::string& file, const std::string& section) {
    return SimDeviceRunner::run("/usr/bin/readelf", {"-SW", file}).out.find(" " + section + " ") != std::string::npos;
}
bool hasDebugInfo(const std::string& file) { return hasSection(file, ".debug_info"); }

TEST(Package, CarriesTheControlFieldsAndThePlatformsLayoutStripped) {
    // Asked for several fields, dpkg-deb prints each as "Name: value", which is why the expected
    // texts carry the names. Fields whose value may change from build to build are checked by name
    // only.
    CommandResult info = SimDeviceRunner::run("/usr/bin/dpkg-deb",
        {"--field", package, "Package", "Name", "Version", "Architecture", "Maintainer", "Author", "Section", "Depends", "Simulator"});
    ASSERT_EQ(info.status, 0) << info.describe();
    for (const std::string& field : std::vector<std::string>{"Package: com.velmaro.corbelle", "Name: Corbelle", "Version: ", "Architecture: " + architecture(),
                                    "Maintainer: ", "Author: ", "Section: Tweaks",
                                    "Depends: mobilesubstrate, preferenceloader, ws.hbang.common, firmware (>= 12.0)", "Simulator: yes"})
        EXPECT_NE(info.out.find(field), std::string::npos) << field << " in\n" << info.out;
    EXPECT_NE(fs::path(package).filename().string().find("com.velmaro.corbelle_"), std::string::npos);

    const std::string listing = SimDeviceRunner::run("/usr/bin/dpkg-deb", {"--contents", package}).out;
    // Each path is searched with the line end after it, so a longer path that merely begins the
    // same way does not count, nor does a link, which is listed with its target behind the name.
    for (const char* path : {"./Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib", "./Library/MobileSubstrate/DynamicLibraries/Corbelle.plist",
                             "./Library/PreferenceBundles/CorbellePrefs.bundle/CorbellePrefs", "./Library/PreferenceBundles/CorbellePrefs.bundle/Info.plist",
                             "./Library/PreferenceBundles/CorbellePrefs.bundle/Prefs.plist", "./Library/PreferenceLoader/Preferences/CorbellePrefs.plist",
                             "./Library/Application Support/CorbelleBundle.bundle/corbelleIcon.png"})
        EXPECT_NE(listing.find(std::string(path) + "\n"), std::string::npos) << path;
    EXPECT_NE(listing.find(" root/root "), std::string::npos) << "files belong to root, whoever built it";

    // What goes onto a device carries no debug information and no symbol table; the build keeps
    // both beside.
    TempDevice device;
    ASSERT_TRUE(device.create());
    sim::DeviceLayout layout(device.root());
    for (const std::string& file : {layout.injectionDir() + "/Corbelle.dylib", layout.path("/Library/PreferenceBundles/CorbellePrefs.bundle/CorbellePrefs"),
                                   layout.executablePath("SpringBoard"), layout.executablePath("launchd")})
    {
        EXPECT_FALSE(hasDebugInfo(file)) << file;
        EXPECT_FALSE(hasSection(file, ".symtab")) << file;
        // This also backs the two checks above: if readelf had failed on the file, both would pass
        // on empty output, but this one would not.
        EXPECT_TRUE(hasSection(file, ".dynsym")) << file;
    }
    // The debug file keeps the full file name and adds an ending: Corbelle.dylib.debug,
    // SpringBoard.debug.
    for (const char* name : {"Corbelle.dylib", "CorbellePrefs", "SpringBoard", "backboardd"}) {
        EXPECT_TRUE(hasDebugInfo(std::string(CORBELLE_DEBUG_DIR) + "/" + name + ".debug")) << name;
        EXPECT_TRUE(hasSection(std::string(CORBELLE_DEBUG_DIR) + "/" + name + ".debug", ".symtab")) << name;
    }
}

TEST(Package, InstallsListsAndRemovesOnADeviceAfterWhichNothingIsInjected) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    sim::DeviceLayout layout(device.root());
    json list = device.json({"packages"});
    // Nothing has been installed by command yet: a newly created device already lists these four
    // in its database.
    for (const char* p : {"mobilesubstrate", "preferenceloader", "ws.hbang.common", "com.velmaro.corbelle"})
        EXPECT_EQ(packageNamed(list, p)["status"], "installed") << p << " in " << list.dump();
    EXPECT_EQ(packageNamed(list, "com.velmaro.corbelle")["name"], "Corbelle");
    ASSERT_TRUE(device.boot());
    // The starting point for the rest: one injected library now, none after the removal, one again
    // after the install.
    ASSERT_EQ(device.process("SpringBoard")["injected"].size(), 1u);

    json removed = device.json({"remove", "com.velmaro.corbelle"});
    // The reply carries a pid only when the home screen was restarted; for a device that is not
    // booted the field is null, as the next test checks.
    EXPECT_TRUE(removed["springBoardPid"].is_number()) << "a booted device resprings";
    EXPECT_EQ(device.process("SpringBoard")["injected"], json::array()) << "after remove and respring nothing is injected";
    for (const char* path : {"/Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib", "/Library/PreferenceBundles/CorbellePrefs.bundle",
                             "/Library/PreferenceLoader/Preferences/CorbellePrefs.plist", "/Library/Application Support/CorbelleBundle.bundle"})
        EXPECT_FALSE(fs::exists(layout.path(path))) << path;
    EXPECT_TRUE(packageNamed(device.json({"packages"}), "com.velmaro.corbelle").is_null());
    // The platform's packages stay; one the others need cannot go.
    CommandResult base = device.run({"remove", "mobilesubstrate"});
    EXPECT_EQ(base.status, 1);
    EXPECT_TRUE(isOneLine(base.err)) << base.err;

    // The same file that was removed goes back on while the device runs, so the count of injected
    // libraries must return to one without a separate respring command.
    json back = device.json({"install", package});
    EXPECT_EQ(back["installed"][0]["package"], "com.velmaro.corbelle");
    EXPECT_EQ(device.process("SpringBoard")["injected"].size(), 1u) << "installed and resprung";
    EXPECT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
}

TEST(Package, AnyPackageWithThePlatformsLayoutInstallsAndWhatWouldLeaveTheDeviceIsRefused) {
    ns::test::TemporaryDeviceRoot dir("simdevice-debs", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    TempDevice device;
    ASSERT_TRUE(device.create());
    sim::DeviceLayout layout(device.root());

    // An ordinary package with a dependency the platform meets, a filter file, a library and a
    // relative link beside it, so the refusals further down are not the only answer this device
    // gives.
    const std::string other = makePackage(dir.root(), "com.example.other", {{"Depends", "mobilesubstrate (>= 1.0)"}},
        {{"/Library/MobileSubstrate/DynamicLibraries/Other.plist", "{ Filter = { Bundles = ( com.apple.Preferences ); }; }"},
         {"/usr/lib/libother.dylib", "lib"}, {"/usr/lib/libother.1.dylib", "->libother.dylib"}});
    json installed = device.json({"install", other});
    EXPECT_EQ(installed["installed"][0]["version"], "1.0");
    EXPECT_EQ(installed["springBoardPid"], nullptr) << "a device that is not booted is not resprung";
    // exists follows the link, so this holds only if both the link and the library it names were
    // unpacked.
    EXPECT_TRUE(fs::exists(layout.path("/usr/lib/libother.1.dylib")));
    ASSERT_EQ(device.run({"remove", "com.example.other"}).status, 0);
    EXPECT_FALSE(fs::exists(layout.path("/usr/lib/libother.dylib")));
    // The phone's own packages install as on a phone, beside the firmware of the device's release.
    for (const char* arch : {"iphoneos-arm", "iphoneos-arm64", "all"}) {
        // The three values are set explicitly, so makePackage does not fill in this machine's
        // architecture. Each package has its own name and file, so the three can be installed side
        // by side.
        const std::string name = std::string("com.example.phone-") + arch;
        CommandResult r = device.run({"install", makePackage(dir.root(), name, {{"Architecture", arch}, {"Depends", "firmware (>= 13.0), mobilesubstrate"}},
                                                             {{"/Library/" + name, "x"}})});
        EXPECT_EQ(r.status, 0) << r.describe();
    }
    const json firmware = packageNamed(device.json({"packages"}), "firmware");
    // This version also explains the installs above: "firmware (>= 13.0)" is met by 14.4.1.
    EXPECT_EQ(firmware["version"], "14.4.1");
    EXPECT_EQ(firmware["architecture"], "iphoneos-arm");
    EXPECT_TRUE(fs::is_directory(layout.injectionDir())) << "the loader's package keeps its directory";

    struct Case {
        std::string deb;
        std::string says;
    };
    // Each package is small and names what should stop it, and the text beside it must appear in
    // the error, so a refusal for another reason fails. In the escape case the link stands in
    // /Library: the first ".." reaches the device's root and the other two climb above it.
    const Case refused[] = {
        {makePackage(dir.root(), "com.example.script", {}, {{"/Library/x", "x"}}, {{"postinst", "#!/bin/sh\ntouch /tmp/pwned\n"}}),
         "postinst"},
        {makePackage(dir.root(), "com.example.abslink", {}, {{"/Library/passwd", "->/etc/passwd"}}), "absolute path"},
        {makePackage(dir.root(), "com.example.escape", {}, {{"/Library/up", "->../../.."}}), "outside the device"},
        {makePackage(dir.root(), "com.example.home", {}, {{"/home/x/file", "x"}}), "outside the platform's layout"},
        {makePackage(dir.root(), "com.example.dpkgdb", {}, {{"/var/lib/dpkg/status", "x"}}), "belongs to the device"},
        {makePackage(dir.root(), "com.example.needy", {{"Depends", "com.example.absent (>= 2)"}}, {{"/Library/needy", "x"}}),
         "com.example.absent"},
        {makePackage(dir.root(), "com.example.newer", {{"Depends", "mobilesubstrate (>= 99)"}}, {{"/Library/newer", "x"}}),
         "mobilesubstrate (>= 99)"},
        {makePackage(dir.root(), "com.example.armhf", {{"Architecture", "armhf"}}, {{"/Library/armhf", "x"}}),
         "built for the architecture \"armhf\"; the device takes iphoneos-arm, iphoneos-arm64, all"},
    };
    // Has the right ending but holds five bytes of text, so the file name alone must not be enough
    // to have it accepted.
    std::ofstream(dir.root() + "/not-a.deb") << "hello";
    for (const auto& c : refused) {
        CommandResult r = device.run({"install", c.deb});
        EXPECT_EQ(r.status, 1) << c.deb << ": " << r.describe();
        EXPECT_TRUE(isOneLine(r.err)) << c.deb << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.deb << ": " << r.err;
        // stem cuts only the last ending, so com.example.script.deb gives com.example.script, the
        // package name that makePackage used for the file.
        const std::string name = fs::path(c.deb).stem().string();
        EXPECT_TRUE(packageNamed(device.json({"packages"}), name).is_null()) << name << " left in the database";
    }
    // symlink_status looks at the link itself. A plain exists would follow it, and a leftover link
    // whose target is missing would pass as absent.
    for (const char* left : {"/Library/x", "/Library/passwd", "/Library/needy", "/Library/newer", "/Library/armhf"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(layout.path(left)))) << left << " was unpacked";
    // The path is on the machine running the test, where the script would have created it had it
    // been run during the install.
    EXPECT_FALSE(fs::exists("/tmp/pwned"));
    CommandResult junk = device.run({"install", dir.root() + "/not-a.deb"});
    EXPECT_EQ(junk.status, 1);
    EXPECT_TRUE(isOneLine(junk.err)) << junk.err;
}

// Packages made by hand (tests/device/hostile_packages.py) try every road out of the device; a
// folder beside the device stays empty, the database stays sound, and each refusal says why.
TEST(Package, HostilePackagesReachNothingOutsideTheDevice) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    sim::DeviceLayout layout(device.root());
    // Both folders stand beside the device's root. The first is handed to the script as a place to
    // aim at, is created empty, and must still be empty at the end.
    const std::string outside = device.parent() + "/outside", debs = device.parent() + "/debs";
    fs::create_directories(outside);
    const auto python = sim::HostCommand::find("python3");
    // Must stay fatal and before the next line, which uses the found path.
    ASSERT_TRUE(python) << "python3 builds the hostile packages";
    CommandResult made = SimDeviceRunner::run(*python, {HOSTILE_PACKAGES_SCRIPT, debs, outside, architecture()});
    ASSERT_EQ(made.status, 0) << made.describe();
    auto deb = [&](const std::string& name) { return debs + "/" + name + ".deb"; };
    // With --root dpkg examines the device's database and not this machine's. --audit prints
    // nothing when no package is left half installed, so empty output is the good result.
    auto audit = [&] { return SimDeviceRunner::run("/usr/bin/dpkg", {"--root=" + device.root(), "--audit"}); };

    struct Case {
        const char* package;
        const char* says;
    };
    // The texts give the reason and often the path or field, so a package stopped by a different
    // rule does not pass. The four takeover cases cover one control field each: Conflicts,
    // Replaces, Provides and Breaks.
    const Case refused[] = {
        {"com.example.arrow", "/Library/a -> b links outside the device"},
        {"com.example.chain", "links outside the device (../../../../../../..: a path that climbs above the device's root)"},
        {"com.example.userdata", "/var/mobile/Library/SpringBoard/IconState.plist would overwrite the user's data"},
        {"com.example.takeover-conflicts", "take over the platform's package mobilesubstrate (its Conflicts field)"},
        {"com.example.takeover-replaces", "take over the platform's package com.velmaro.corbelle (its Replaces field)"},
        {"com.example.takeover-provides", "take over the platform's package ws.hbang.common (its Provides field)"},
        {"com.example.takeover-breaks", "take over the platform's package preferenceloader (its Breaks field)"},
        {"mobilesubstrate", "refused mobilesubstrate: it is one of the platform's packages"},
        {"com.example.huge", "it unpacks to more than 256 MiB (at /Library/huge.bin)"},
        {"com.example.many", "it holds more than 20000 files"},
        {"com.example.badcontrol", "its control file, line 1: field name 'Version' must be followed by colon"},
        {"com.example.triggers", "carries triggers"},
        {"com.example.pax", "pax extended headers"},
        {"com.example.sized-dir", "/Library/d carries 512 bytes of data"},
        {"com.example.sized-link", "/Library/l carries 512 bytes of data"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.package);
        CommandResult r = device.run({"install", deb(c.package)});
        EXPECT_EQ(r.status, 1) << r.describe();
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Checked after every refusal, so a database left half changed is reported under the
        // package that caused it and not only at the end.
        EXPECT_EQ(audit().out, "");
    }
    // One of the refused packages bears this very name; the version shows that the platform's own
    // is still the one recorded.
    EXPECT_EQ(packageNamed(device.json({"packages"}), "mobilesubstrate")["version"], "1.0.0");
    EXPECT_FALSE(fs::exists(layout.path("/Library/huge.bin")));
    EXPECT_FALSE(fs::exists(layout.path("/Library/many")));

    // Harmless alone, each of these is refused once what the one before left would carry it out:
    // installed together in one run of dpkg, and one after the other.
    try {
        // Both files go into one call, so the second must be judged together with what the first
        // would put there. An exception is the expected result; the line after is reached only if
        // none was thrown.
        sim::DevicePackages(layout).install({deb("com.example.loop"), deb("com.example.loop-escape")});
        ADD_FAILURE() << "the pair was installed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("links outside the device"), std::string::npos) << e.what();
    }
    // The first package is acceptable alone, so its absence shows that the pair was refused as a
    // whole and not after half of it was installed.
    EXPECT_TRUE(packageNamed(device.json({"packages"}), "com.example.loop").is_null());
    // Now the first package really is on the device, and the second must be judged against what is
    // on disk instead of against a companion in the same run.
    ASSERT_EQ(device.run({"install", deb("com.example.loop")}).status, 0);
    CommandResult escape = device.run({"install", deb("com.example.loop-escape")});
    EXPECT_EQ(escape.status, 1);
    EXPECT_NE(escape.err.find("links outside the device"), std::string::npos) << escape.err;
    // dpkg-deb lists a link as "name -> target", so a plain name with an arrow in it looks like a
    // link in that listing. It must still be taken as an ordinary name.
    ASSERT_EQ(device.run({"install", deb("com.example.arrow-writer")}).status, 0) << "a name may hold \" -> \"";

    // A description that speaks of scripts is no script; set-ID bits are taken off.
    EXPECT_EQ(device.run({"install", deb("com.example.talker")}).status, 0);
    ASSERT_EQ(device.run({"install", deb("com.example.setuid")}).status, 0);
    // permissions() includes the set-ID and sticky bits, so the comparison covers the whole mode:
    // 04755 is not equal to 0755. The directory is listed as well as the files in it.
    for (const auto& [path, mode] : std::map<std::string, fs::perms>{
             {"/usr/bin/rootshell", fs::perms(0755)}, {"/usr/bin/sticky", fs::perms(0644)}, {"/usr/bin", fs::perms(0755)}})
        EXPECT_EQ(fs::status(layout.path(path)).permissions(), mode) << path;

    // A link planted on the device after an install cannot carry the removal outside.
    const std::string kept = device.parent() + "/kept";
    fs::create_directories(kept);
    // The file has the same name as the one the package installed, so a removal that followed the
    // link made below would delete this one.
    std::ofstream(kept + "/pwned") << "keep me";
    // The package's real directory has to go first, since a link cannot be created where something
    // already stands.
    fs::remove_all(layout.path("/Library/a -> b"));
    // The target counts from the link's folder, /Library: ".." is the device's root and "../.."
    // the folder around it, so the link leads to the kept folder. The path recorded for the
    // package now resolves there.
    fs::create_symlink("../../kept", layout.path("/Library/a -> b"));
    CommandResult removal = device.run({"remove", "com.example.arrow-writer"});
    EXPECT_EQ(removal.status, 1);
    EXPECT_NE(removal.err.find("/Library/a -> b/pwned now lies outside the device"), std::string::npos) << removal.err;
    EXPECT_TRUE(fs::exists(kept + "/pwned"));

    EXPECT_TRUE(fs::is_empty(outside)) << "something reached the folder beside the device";
    EXPECT_EQ(audit().out, "");
}

// A device made before devices kept a database (its deliverables copied in) gets one, with the
// platform's packages, when a package is installed on it.
TEST(Package, ADeviceWithoutADatabaseGetsOneOnInstall) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    // Only the database is taken away; the platform's files stay where they were, as on a device
    // that never had one.
    fs::remove_all(sim::DeviceLayout(device.root()).dpkgAdminDir());
    // A missing database reads as an empty list, not as an error.
    EXPECT_EQ(device.json({"packages"}), json::array());
    ASSERT_EQ(device.run({"install", package}).status, 0);
    const json list = device.json({"packages"});
    for (const char* p : {"mobilesubstrate", "preferenceloader", "ws.hbang.common", "com.velmaro.corbelle"})
        EXPECT_EQ(packageNamed(list, p)["status"], "installed") << p << " in " << list.dump();
}

// Users and CI are not root: the device's dpkg works for a normal user too.
TEST(Package, ANormalUsersDeviceInstallsAndRemoves) {
    // A normal user can run the commands directly and is done here. The rest is for root, which
    // has to step down to another user first to check the same thing.
    if (::geteuid() != 0) {
        TempDevice device;
        ASSERT_TRUE(device.create());
        ASSERT_EQ(device.run({"remove", "com.velmaro.corbelle"}).status, 0);
        ASSERT_EQ(device.run({"install", package}).status, 0);
        return;
    }
    // As root, the test runs simdevice as nobody, in a folder nobody owns.
    ns::test::TemporaryDeviceRoot dir("simdevice-user", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    // The folder was made by root, so without the change of owner the other user could not create
    // a device in it.
    ASSERT_EQ(::chown(dir.root().c_str(), 65534, 65534), 0);
    const std::string root = dir.root() + "/device";
    auto asNobody = [&](std::vector<std::string> args) {
        // Root's extra groups are dropped too, or the process would keep the access they give.
        // HOME is set because setpriv passes the environment on, and it would still name the home
        // folder of root.
        std::vector<std::string> all{"--reuid=65534", "--regid=65534", "--clear-groups", "env", "HOME=" + dir.root(),
                                     SimDeviceRunner::binary(), "--device", root};
        all.insert(all.end(), args.begin(), args.end());
        return SimDeviceRunner::run("/usr/bin/setpriv", all);
    };
    // Placed before the first use of asNobody. Where the tool is missing the test is reported as
    // skipped, not as passed.
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to run as another user";
    CommandResult created = asNobody({"create"});
    ASSERT_EQ(created.status, 0) << created.describe();
    // The word struct is needed because stat is also the name of the function called below.
    struct stat st{};
    ASSERT_EQ(::stat((root + "/Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib").c_str(), &st), 0);
    // The package records root as the owner, but a process without root's rights cannot give files
    // away, so what it unpacks belongs to the user running it.
    EXPECT_EQ(st.st_uid, 65534u) << "the files belong to the user who installed them";
    EXPECT_EQ(asNobody({"remove", "com.velmaro.corbelle"}).status, 0);
    EXPECT_FALSE(fs::exists(root + "/Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib"));
    CommandResult back = asNobody({"install", package});
    EXPECT_EQ(back.status, 0) << back.describe();
    EXPECT_TRUE(fs::exists(root + "/Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib"));
}

} // namespace
} // namespace devicetest

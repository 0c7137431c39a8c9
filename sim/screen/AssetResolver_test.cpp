/*
 * Checks the resolver against a real directory tree, because its rules depend on symbolic links,
 * file sizes and first bytes as well as on path text. The fixture writes the tree before each
 * test, and each test then builds its own resolver and asks for paths that must be served and
 * paths that must be refused.
 */
#include "AssetResolver.h"

#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using screen::AssetResolver;

namespace {

// A page directory and a device root side by side, with traps around them: a secret beside
// both, links that lead out, hidden files, a file of a kind that is not served.
class AssetResolverTest : public testing::Test {
protected:
    void SetUp() override {
        write("web/index.html", "<!doctype html>");
        write("web/screen.js", "//");
        write("web/icons/com.apple.Maps.svg", "<svg/>");
        write("web/.hidden.js", "//");
        write("web/notes.txt", "text");
        write("secret.png", "secret");
        // The eight signature bytes and some filler; startsAsImage() reads no further than the
        // signature.
        const std::string png = "\x89PNG\r\n\x1a\n...";
        write("device/Library/Application Support/CorbelleBundle.bundle/corbelleIcon.png", png);
        write("device/Library/PreferenceBundles/CorbellePrefs.bundle/header.png", png);
        write("device/var/mobile/Library/photo.png", png); // not in a bundle
        write("device/Library/PreferenceLoader/Preferences/Vendor/icon.png", png); // beside an entry
        write("device/Library/PreferenceLoader/Preferences/Vendor/Entry.plist", "{ entry = {}; }");
        write("device/Library/PreferenceLoader/Preferences/quiet.png", png); // beside an entry of the directory itself
        // By its own name this lies beside the entries, but it resolves to
        // /var/mobile/Library/photo.png, which is neither there nor in a bundle.
        fs::create_symlink(base / "device/var/mobile/Library/photo.png", base / "device/Library/PreferenceLoader/Preferences/photo.png");
        write("device/var/mobile/Library/Preferences/com.velmaro.corbelle.plist", "bplist00...");
        // Right place and right extension, so only the comparison of the first bytes can refuse
        // it.
        write("device/Library/X.bundle/text.png", "not an image");
        // Links named as images inside a bundle, whose targets are no images of a bundle.
        fs::create_symlink(base / "device/var/mobile/Library/Preferences/com.velmaro.corbelle.plist", base / "device/Library/X.bundle/domain.png");
        fs::create_symlink(base / "device/var/mobile/Library/photo.png", base / "device/Library/X.bundle/photo.png");
        // The target stays in the same bundle, but the type is taken from the resolved name, and
        // .plist has none. The link may be created before its target is written on the next line.
        fs::create_symlink(base / "device/Library/X.bundle/Info.plist", base / "device/Library/X.bundle/info.png");
        write("device/Library/X.bundle/Info.plist", "plist");
        fs::create_symlink(base / "secret.png", base / "web/leak.png");
        fs::create_symlink(base / "secret.png", base / "device/Library/X.bundle/leak.png");
        fs::create_symlink(base / "device/Library/PreferenceBundles/CorbellePrefs.bundle/header.png",
                           base / "device/Library/X.bundle/inside.png");
        // Larger than any image the server hands out (sparse: it takes no space).
        std::ofstream(base / "device/Library/X.bundle/huge.png").close();
        // The limit is 8 << 20 = 8388608 bytes and inside() refuses only what is larger, so
        // 8388609 is the smallest size it turns away.
        fs::resize_file(base / "device/Library/X.bundle/huge.png", AssetResolver::maxFileSize + 1);
    }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((base / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // write() returns.
        std::ofstream(base / rel) << text;
    }

    // Call it only after SetUp() has made the directories: the constructor resolves both at once,
    // and one that does not exist becomes an empty string that serves nothing.
    AssetResolver resolver() const { return AssetResolver((base / "web").string(), (base / "device").string()); }

    // Must stay declared before base, whose initialiser reads it; members are initialised in
    // declaration order.
    ns::test::TemporaryDeviceRoot dir{"screen-assets", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave};
    fs::path base = dir.root();
};

TEST_F(AssetResolverTest, ServesOnlyThePagesOwnFiles) {
    AssetResolver r = resolver();
    auto index = r.asset("/");
    ASSERT_TRUE(index);
    // The resolver returns the path with links resolved, so the expected path is made canonical
    // too, in case the temporary directory is itself reached through a link.
    EXPECT_EQ(index->file, fs::canonical(base / "web/index.html").string());
    EXPECT_EQ(index->contentType, "text/html; charset=utf-8");
    EXPECT_EQ(r.asset("/icons/com.apple.Maps.svg")->contentType, "image/svg+xml");
    EXPECT_EQ(r.asset("/screen.js")->contentType, "text/javascript; charset=utf-8");

    // Most of these fail as text: dot segments, an empty segment (a trailing slash makes one too),
    // a missing leading slash, a backslash. /notes.txt and /icons have no served type, /missing.js
    // does not resolve, and /leak.png resolves to a file outside the page directory.
    for (const char* path : {"/../secret.png", "/icons/../../secret.png", "/icons/./com.apple.Maps.svg", "//screen.js",
                             "/.hidden.js", "/notes.txt", "/leak.png", "/missing.js", "/icons", "screen.js", "",
                             "/icons/com.apple.Maps.svg/", "/screen.js\\..\\x.js"})
        EXPECT_FALSE(r.asset(path)) << path;
}

TEST_F(AssetResolverTest, ServesOnlyImagesOfBundlesOnTheDevice) {
    AssetResolver r = resolver();
    // The space in the directory name is accepted: segments() refuses characters below 0x20, and a
    // space is exactly 0x20.
    auto icon = r.deviceImage("/Library/Application Support/CorbelleBundle.bundle/corbelleIcon.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->contentType, "image/png");
    EXPECT_TRUE(r.deviceImage("/Library/PreferenceBundles/CorbellePrefs.bundle/header.png"));
    // A link may lead elsewhere inside the device, never out of it.
    EXPECT_TRUE(r.deviceImage("/Library/X.bundle/inside.png"));
    EXPECT_TRUE(r.deviceImage("/Library/PreferenceLoader/Preferences/Vendor/icon.png"));
    // Library, PreferenceLoader, Preferences and quiet.png make four segments, the fewest that the
    // size() > 3 condition lets through.
    EXPECT_TRUE(r.deviceImage("/Library/PreferenceLoader/Preferences/quiet.png"));

    // A bundle directory itself is refused because it is no regular file, and /.bundle/x.png
    // because a segment starts with a dot.
    for (const char* path : {"/var/mobile/Library/photo.png", "/Library/X.bundle/Info.plist", "/Library/X.bundle/leak.png",
                             "/Library/X.bundle/domain.png", "/Library/X.bundle/photo.png", "/Library/X.bundle/info.png",
                             "/Library/X.bundle/text.png",
                             "/Library/X.bundle/huge.png", "/Library/X.bundle/../../../secret.png",
                             "Library/PreferenceBundles/CorbellePrefs.bundle/header.png", "/.bundle/x.png",
                             "/Library/PreferenceBundles/CorbellePrefs.bundle/missing.png", "/Library/PreferenceBundles/CorbellePrefs.bundle",
                             "/Library/PreferenceLoader/Preferences/Vendor/Entry.plist", "/Library/PreferenceLoader/Preferences/photo.png"})
        EXPECT_FALSE(r.deviceImage(path)) << path;
}

TEST_F(AssetResolverTest, MissingDirectoriesServeNothing) {
    // Both directories resolve to an empty string, which inside() refuses first. Without that
    // check the request would be looked up from the host's own root, and the prefix comparison
    // with an empty string would succeed.
    AssetResolver r((base / "absent").string(), (base / "absent-device").string());
    EXPECT_FALSE(r.asset("/"));
    EXPECT_FALSE(r.deviceImage("/Library/PreferenceBundles/CorbellePrefs.bundle/header.png"));
}

} // namespace

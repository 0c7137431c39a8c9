#pragma once
// The only files the screen server hands out: its own page assets, from the directory this build
// put them in, and the device's bundle images, from under the device root. Every path arrives
// from a browser, so it is checked as text first (absolute, no "..", no empty or dot segments,
// a known kind of file) and then as a file: its real location, after symbolic links, must still
// lie inside the directory it was asked of, and it must be a regular file of bounded size.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

struct Asset {
    std::string file;        // the host path to read
    std::string contentType; // "text/html; charset=utf-8", "image/png", …
};

class AssetResolver {
public:
    static constexpr uintmax_t maxFileSize = 8 << 20;

    // assetDir: the page's directory; deviceRoot: the device's root. Both absolute.
    AssetResolver(std::string assetDir, std::string deviceRoot);

    // A URL path of the page ("/", "/screen.js", "/icons/com.apple.Maps.svg"); "/" is index.html.
    std::optional<Asset> asset(std::string_view urlPath) const;
    // A device path of an image inside a bundle directory
    // ("/Library/Application Support/CorbelleBundle.bundle/corbelleIcon.png"), judged after
    // symbolic links are resolved: the file reached lies in the device, some directory on its own
    // way is "<name>.bundle" (or it lies below /Library/PreferenceLoader/Preferences, beside
    // the Settings app's entries), and it is a PNG or JPEG by name and by its first bytes.
    std::optional<Asset> deviceImage(std::string_view devicePath) const;

    // The content type for a file name's extension among the kinds served, else empty.
    static std::string contentTypeFor(std::string_view name);

private:
    static bool startsAsImage(const std::string& file, const std::string& type);
    std::optional<std::string> inside(const std::string& dir, std::string_view relative) const;

    std::string assetDir_;
    std::string deviceRoot_;
};

} // namespace screen

#include "AssetResolver.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace screen {

namespace {

// Splits an absolute path into its segments; none when a segment is empty, "." or "..", starts
// with a dot (hidden files are not ours to serve), or holds a control character or backslash.
std::optional<std::vector<std::string>> segments(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string> out;
    size_t at = 1;
    // Runs once more when at equals the length, so that a trailing slash gives an empty segment
    // and is refused: for "/icons/" at reaches 7, the length. "/" alone fails the same way, which
    // is why asset() replaces it beforehand.
    while (at <= path.size()) {
        size_t next = path.find('/', at);
        if (next == std::string_view::npos) next = path.size();
        std::string_view seg = path.substr(at, next - at);
        if (seg.empty() || seg.front() == '.') return std::nullopt;
        for (unsigned char c : seg)
            if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
        out.emplace_back(seg);
        at = next + 1;
    }
    return out;
}

// Empty when the path cannot be resolved, for instance because nothing exists there; inside()
// refuses an empty directory and an empty result alike.
std::string canonical(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::canonical(path, ec);
    return ec ? std::string() : p.string();
}

} // namespace

AssetResolver::AssetResolver(std::string assetDir, std::string deviceRoot)
    : assetDir_(canonical(assetDir)), deviceRoot_(canonical(deviceRoot)) {}

std::string AssetResolver::contentTypeFor(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "html") return "text/html; charset=utf-8";
    if (ext == "css") return "text/css; charset=utf-8";
    if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "json") return "application/json";
    return {};
}

std::optional<std::string> AssetResolver::inside(const std::string& dir, std::string_view relative) const {
    if (dir.empty()) return std::nullopt;
    const std::string real = canonical(dir + std::string(relative));
    // A shared prefix is not enough, the next character must be a slash: for the directory
    // "/srv/web" the file "/srv/web2/a.js" matches all 8 characters and fails at the "2".
    if (real.empty() || real.size() <= dir.size() || real.compare(0, dir.size(), dir) != 0 || real[dir.size()] != '/')
        return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(real, ec)) return std::nullopt;
    const uintmax_t size = fs::file_size(real, ec);
    if (ec || size > maxFileSize) return std::nullopt;
    return real;
}

std::optional<Asset> AssetResolver::asset(std::string_view urlPath) const {
    std::string path(urlPath == "/" ? "/index.html" : urlPath);
    auto segs = segments(path);
    if (!segs) return std::nullopt;
    std::string type = contentTypeFor(segs->back());
    if (type.empty()) return std::nullopt;
    auto file = inside(assetDir_, path);
    if (!file) return std::nullopt;
    return Asset{*file, type};
}

std::optional<Asset> AssetResolver::deviceImage(std::string_view devicePath) const {
    auto segs = segments(devicePath);
    if (!segs || segs->size() < 2) return std::nullopt;
    // Links first: what counts is the file the path ends at, which must itself be an image
    // inside a bundle directory of the device, whatever the names on the way say.
    auto file = inside(deviceRoot_, devicePath);
    if (!file) return std::nullopt;
    auto real = segments(std::string_view(*file).substr(deviceRoot_.size()));
    if (!real || real->size() < 2) return std::nullopt;
    bool inBundle = false;
    for (size_t i = 0; i + 1 < real->size(); ++i)
        if ((*real)[i].size() > 7 && (*real)[i].ends_with(".bundle")) inBundle = true;
    // The Settings app's entries without a bundle keep their icons beside their plists, in the
    // entries' directory itself or in a folder of it.
    const bool besideAnEntry = real->size() > 3 && (*real)[0] == "Library" && (*real)[1] == "PreferenceLoader" &&
                               (*real)[2] == "Preferences";
    if (!inBundle && !besideAnEntry) return std::nullopt;
    std::string type = contentTypeFor(real->back());
    if ((type != "image/png" && type != "image/jpeg") || !startsAsImage(*file, type)) return std::nullopt;
    return Asset{*file, type};
}

bool AssetResolver::startsAsImage(const std::string& file, const std::string& type) {
    static const std::string png("\x89PNG\r\n\x1a\n", 8), jpeg("\xff\xd8\xff", 3);
    const std::string& magic = type == "image/png" ? png : jpeg;
    std::ifstream in(file, std::ios::binary);
    std::string head(magic.size(), '\0');
    // A file shorter than the signature fails the read and is refused.
    return in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == magic;
}

} // namespace screen

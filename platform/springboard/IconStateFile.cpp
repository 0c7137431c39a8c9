/*
 * Loads, saves and sets aside the home-screen layout file. Each operation asks hostPath() afresh
 * and stops on an empty path, so nothing is cached between calls. Failures come back as a status
 * or false.
 */
#include "IconStateFile.h"

#include "foundation/DeviceRoot.h"
#include "foundation/KeptCopy.h"
#include "foundation/PropertyList.h"

#include <filesystem>

namespace springboard {

std::string IconStateFile::hostPath() {
    if (ns::DeviceRoot::root().empty()) return {};
    return ns::DeviceRoot::resolve(devicePath);
}

IconStateFile::Contents IconStateFile::read() {
    std::string path = hostPath();
    std::error_code ec;
    // When exists() itself fails it returns false, so that case is reported as Missing, not
    // Unreadable.
    if (path.empty() || !std::filesystem::exists(path, ec)) return {};
    ns::PropertyList::Result r = ns::PropertyList::readFile(path);
    if (!r.value) return {Status::Unreadable, nullptr, r.error.empty() ? "unreadable" : r.error};
    return {Status::Read, r.value, {}};
}

bool IconStateFile::quarantine() {
    std::string path = hostPath();
    if (path.empty()) return false;
    return !ns::KeptCopy::keep(path, ".corrupt", nullptr).empty();
}

bool IconStateFile::write(const Id& plist) {
    std::string path = hostPath();
    if (path.empty() || !plist) return false;
    std::error_code ec;
    // ec only keeps this from throwing; the result rests on the write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ns::PropertyList::writeFileAtomically(path, plist);
}

bool IconStateFile::writeBytes(const std::string& bytes) {
    std::string path = hostPath();
    // Empty bytes are how encodeBinary reports a refusal, so the old file stays.
    if (path.empty() || bytes.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ns::PropertyList::writeBytesAtomically(path, bytes);
}

} // namespace springboard

/*
 * Creates the directory with mkdtemp, can point ns::DeviceRoot at it, and fills it with files. The
 * writers map a device path to a host path through path() and make the parent directories first,
 * so they work on a device that is still empty. The constructor reports failure by throwing, the
 * writers by returning false.
 */
#include "TemporaryDeviceRoot.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace ns::test {

TemporaryDeviceRoot::TemporaryDeviceRoot(const std::string& name, ProcessRoot use)
    : processRoot_(use == ProcessRoot::Set) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (name + "-XXXXXX")).string();
    // mkdtemp puts the final name into the buffer it is given, so root_ can only be taken from
    // pattern after this call.
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    root_ = pattern;
    if (processRoot_) DeviceRoot::setRoot(root_);
}

TemporaryDeviceRoot::~TemporaryDeviceRoot() {
    // The process lets go of the directory before it is deleted, so its root never names one that
    // is gone.
    if (processRoot_) DeviceRoot::setRoot("");
    std::error_code ec;
    fs::remove_all(root_, ec);
}

bool TemporaryDeviceRoot::makeDirectories(const std::string& devicePath) const {
    std::error_code ec;
    fs::create_directories(path(devicePath), ec);
    return !ec;
}

bool TemporaryDeviceRoot::write(const std::string& devicePath, const std::string& bytes) const {
    if (!makeDirectories(fs::path(devicePath).parent_path().string())) return false;
    std::ofstream out(path(devicePath), std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes what is still buffered, so a write that fails only at this point still gives
    // false.
    out.close();
    return !out.fail();
}

bool TemporaryDeviceRoot::writePropertyList(const std::string& devicePath, const objc::Id& plist) const {
    if (!makeDirectories(fs::path(devicePath).parent_path().string())) return false;
    return PropertyList::writeFileAtomically(path(devicePath), plist);
}

bool TemporaryDeviceRoot::writeSystemVersion(const std::string& productVersion) const {
    return writePropertyList("/System/Library/CoreServices/SystemVersion.plist",
                             dictionary({{"ProductVersion", str(productVersion)}, {"ProductName", str("iPhone OS")}}));
}

} // namespace ns::test

#include "PropertyList.h"

#include "AtomicFile.h"
#include "PropertyListConverter.h"
#include "PropertyListGuard.h"
#include "PropertyListWriteCheck.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ns {

PropertyList::Result PropertyList::parse(const std::string& bytes) {
    if (std::string e = PropertyListGuard::check(bytes); !e.empty()) return {nullptr, e};
    const bool binary = PropertyListGuard::isBinary(bytes);

    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    else
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return {nullptr, "not a property list"};
    PropertyListConverter::Node owner(root);
    Id value = PropertyListConverter::toObject(root);
    if (!value) return {nullptr, "property list holds no readable value"};
    return {value, {}};
}

PropertyList::Result PropertyList::readFile(const std::string& hostPath) {
    // Non-blocking, so a FIFO planted in place of the file cannot hang the reader.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Result r{nullptr, std::string("cannot open: ") + std::strerror(errno)};
        r.missing = errno == ENOENT;
        return r;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {nullptr, "not a regular file"};
    }
    if (static_cast<uint64_t>(st.st_size) > maxFileSize) {
        ::close(fd);
        return {nullptr, "larger than " + std::to_string(maxFileSize) + " bytes"};
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return {nullptr, std::string("cannot read: ") + std::strerror(errno)};
        }
        if (got == 0) break;
        bytes.append(buf, static_cast<size_t>(got));
        if (bytes.size() > maxFileSize) break; // grew while being read; parse refuses it
    }
    ::close(fd);
    return parse(bytes);
}

std::string PropertyList::serialize(const Id& value, bool xml, std::string* error) {
    auto refuse = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    if (std::string why = PropertyListWriteCheck::checkValue(value); !why.empty()) return refuse(why);
    auto node = PropertyListConverter::toNode(value);
    if (!node || !*node) return refuse("the value cannot be converted");
    char* out = nullptr;
    uint32_t len = 0;
    std::string s;
    if (xml) {
        plist_to_xml(static_cast<plist_t>(node->get()), &out, &len);
        s = out ? std::string(out, len) : std::string();
        plist_to_xml_free(out);
    } else {
        plist_to_bin(static_cast<plist_t>(node->get()), &out, &len);
        s = out ? std::string(out, len) : std::string();
        plist_to_bin_free(out);
    }
    if (s.empty()) return refuse("the property-list library wrote nothing");
    if (std::string why = PropertyListWriteCheck::checkBytes(s); !why.empty()) return refuse(why);
    return s;
}

bool PropertyList::writeFileAtomically(const std::string& hostPath, const Id& value, bool xml, std::string* error) {
    const std::string bytes = serialize(value, xml, error);
    if (bytes.empty()) return false;
    // A domain or layout file outlives a power cut, as the platform's do.
    if (AtomicFile::write(hostPath, bytes, {.durability = AtomicFile::Durability::FileAndDirectory,
                                            .mode = 0644,
                                            .keepExistingMode = true}))
        return true;
    if (error) *error = std::string("cannot write ") + hostPath + ": " + std::strerror(errno);
    return false;
}

} // namespace ns

#include "PropertyList.h"

#include "AtomicFile.h"
#include "BinaryPropertyListWriter.h"
#include "PropertyListConverter.h"
#include "OpenStepReader.h"
#include "PropertyListGuard.h"
#include "PropertyListWriteCheck.h"
#include "Utf8.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ns {

namespace {

Id fromLibplist(const std::string& bytes, bool binary) {
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    else
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return nullptr;
    PropertyListConverter::Node owner(root);
    return PropertyListConverter::toObject(root);
}

// Decoded text that starts, after white space, with markup rather than an OpenStep value.
bool isXml(std::u32string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    return i < text.size() && text[i] == '<' && !OpenStepReader::startsWithData(text);
}

// Whether the XML declaration names ISO Latin 1, which a few old writers use; the platform reads
// the text in the encoding declared.
bool declaresLatin1(const std::string& bytes) {
    if (bytes.compare(0, 5, "<?xml") != 0) return false;
    const size_t end = bytes.find("?>");
    if (end == std::string::npos) return false;
    std::string declaration = bytes.substr(0, end);
    for (char& c : declaration) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"\"iso-8859-1\"", "'iso-8859-1'", "\"latin1\"", "'latin1'", "\"iso_8859-1\""})
        if (declaration.find(std::string("encoding=") + name) != std::string::npos) return true;
    return false;
}

} // namespace

PropertyList::Result PropertyList::parse(const std::string& bytes) {
    if (bytes.empty()) return {nullptr, "empty input"};
    if (bytes.size() > maxFileSize) return {nullptr, "larger than " + std::to_string(maxFileSize) + " bytes"};
    if (PropertyListGuard::isBinary(bytes)) {
        if (std::string e = PropertyListGuard::checkBinary(bytes); !e.empty()) return {nullptr, e};
        Id value = fromLibplist(bytes, true);
        if (!value) return {nullptr, "not a property list"};
        return {value, {}};
    }
    // Text: UTF-8 as the platform writes it, but a byte-order mark or UTF-16 is valid too.
    const bool plainUtf8 = !Utf8::hasUtf16ByteOrderMark(bytes) && bytes.compare(0, 3, "\xEF\xBB\xBF") != 0;
    std::u32string decoded = Utf8::decodeText(bytes);
    if (!isXml(decoded)) {
        std::string error;
        Id value = OpenStepReader::read(decoded, error);
        if (!value) return {nullptr, error};
        return {value, {}};
    }
    std::string utf8;
    if (plainUtf8 && declaresLatin1(bytes)) {
        for (unsigned char c : bytes) Utf8::append(utf8, c);
    } else if (plainUtf8) {
        utf8 = bytes;
    } else {
        utf8.reserve(decoded.size());
        for (char32_t c : decoded) Utf8::append(utf8, c);
    }
    decoded.clear();
    std::string prepared;
    if (std::string e = PropertyListGuard::prepareXml(utf8, prepared); !e.empty()) return {nullptr, e};
    Id value = fromLibplist(prepared, false);
    if (!value) return {nullptr, "not a property list"};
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
    std::string s;
    if (xml) {
        if (std::string why = PropertyListWriteCheck::checkValue(value); !why.empty()) return refuse(why);
        auto node = PropertyListConverter::toNode(value);
        if (!node || !*node) return refuse("the value cannot be converted");
        char* out = nullptr;
        uint32_t len = 0;
        plist_to_xml(static_cast<plist_t>(node->get()), &out, &len);
        s = out ? std::string(out, len) : std::string();
        plist_to_xml_free(out);
        if (s.empty()) return refuse("the value cannot be converted");
        // libplist's text goes through the reader's checks before it is trusted to read back.
        if (std::string why = PropertyListWriteCheck::checkBytes(s); !why.empty()) return refuse(why);
        return s;
    }
    // The encoder refuses, as it writes, exactly what the reader's checks would refuse of its
    // bytes (nesting, objects expanded, NULs, size; the rest holds by construction), so its
    // output is not checked a second time.
    std::string why;
    s = BinaryPropertyListWriter::write(value, &why);
    if (s.empty()) return refuse(why);
    return s;
}

bool PropertyList::writeFileAtomically(const std::string& hostPath, const Id& value, bool xml, std::string* error) {
    const std::string bytes = serialize(value, xml, error);
    if (bytes.empty()) return false;
    return writeBytesAtomically(hostPath, bytes, error);
}

bool PropertyList::writeBytesAtomically(const std::string& hostPath, const std::string& bytes, std::string* error) {
    // A domain or layout file outlives a power cut, as the platform's do.
    if (AtomicFile::write(hostPath, bytes, {.durability = AtomicFile::Durability::FileAndDirectory,
                                            .mode = 0644,
                                            .keepExistingMode = true}))
        return true;
    if (error) *error = std::string("cannot write ") + hostPath + ": " + std::strerror(errno);
    return false;
}

} // namespace ns

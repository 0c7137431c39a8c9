#include "PropertyList.h"

#include "Array.h"
#include "Dictionary.h"
#include "Number.h"
#include "String.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

namespace ns {

namespace {

constexpr char binaryMagic[] = "bplist00";
constexpr size_t binaryMagicSize = 8;

bool isBinary(const std::string& b) { return b.size() >= binaryMagicSize && b.compare(0, binaryMagicSize, binaryMagic) == 0; }

struct PlistDeleter {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// ---- Checks made before libplist sees the bytes ----------------------------------------------
// libplist's parsers recurse once per nesting level, and its binary parser expands an object
// each time it is referenced. Both scans below are iterative and refuse anything whose nesting,
// or expanded size, is beyond the limits, and any markup whose reading could be ambiguous.

// A NUL character, literal or as a character reference, which libplist cannot hold in a key or
// string (it stops the process on them).
bool holdsNul(const std::string& s) {
    if (s.find('\0') != std::string::npos) return true;
    for (size_t i = s.find("&#"); i != std::string::npos; i = s.find("&#", i + 2)) {
        size_t k = i + 2;
        const bool hex = k < s.size() && (s[k] == 'x' || s[k] == 'X');
        if (hex) ++k;
        size_t digits = 0;
        bool nonZero = false;
        for (; k < s.size() && std::isxdigit(static_cast<unsigned char>(s[k])); ++k, ++digits) {
            if (!hex && !std::isdigit(static_cast<unsigned char>(s[k]))) break;
            nonZero = nonZero || s[k] != '0';
        }
        if (digits > 0 && !nonZero) return true;
    }
    return false;
}

std::string checkXml(const std::string& s) {
    if (holdsNul(s)) return "NUL character";
    std::vector<char> open; // 'a' array, 'd' dict
    size_t i = 0;
    const size_t n = s.size();
    auto noLessThan = [&](size_t from, size_t to) { return s.find('<', from) >= to; };
    while ((i = s.find('<', i)) != std::string::npos) {
        if (s.compare(i, 2, "<!") == 0 || s.compare(i, 2, "<?") == 0) {
            // Comments, CDATA, processing instructions, declarations: skipped, and refused when
            // they hold a '<', so that any reading of where they end sees the same tags.
            const char* term = s.compare(i, 4, "<!--") == 0        ? "-->"
                               : s.compare(i, 9, "<![CDATA[") == 0 ? "]]>"
                               : s[i + 1] == '?'                   ? "?>"
                                                                   : ">";
            size_t end = s.find(term, i + 2);
            if (end == std::string::npos) return "unterminated markup";
            if (!noLessThan(i + 1, end)) return "markup inside a comment or declaration";
            i = end + std::strlen(term);
            continue;
        }
        size_t end = s.find('>', i + 1);
        if (end == std::string::npos) return "unterminated tag";
        if (!noLessThan(i + 1, end)) return "malformed tag";
        std::string_view tag(s.data() + i + 1, end - i - 1); // without '<' and '>'
        size_t quotes = 0;
        for (char c : tag) quotes += (c == '"' || c == '\'');
        if (quotes % 2) return "malformed tag";

        const bool closing = !tag.empty() && tag.front() == '/';
        std::string_view name = tag.substr(closing ? 1 : 0);
        size_t nameEnd = 0;
        while (nameEnd < name.size() && name[nameEnd] != '/' && name[nameEnd] != ' ' && name[nameEnd] != '\t' &&
               name[nameEnd] != '\r' && name[nameEnd] != '\n')
            ++nameEnd;
        std::string lower(name.substr(0, nameEnd));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool isArray = lower.rfind("array", 0) == 0, isDict = lower.rfind("dict", 0) == 0;
        if (isArray || isDict) {
            // Only the exact forms a writer produces: <array> <array/> </array>, same for dict.
            const char kind = isArray ? 'a' : 'd';
            std::string_view bare = isArray ? "array" : "dict";
            if (tag == std::string(bare)) {
                open.push_back(kind);
                if (open.size() > static_cast<size_t>(PropertyList::maxDepth)) return "nesting too deep";
            } else if (tag == std::string(bare) + "/") {
                // empty container
            } else if (tag == "/" + std::string(bare)) {
                if (open.empty() || open.back() != kind) return "mismatched closing tag";
                open.pop_back();
            } else {
                return "malformed container tag";
            }
        }
        i = end + 1;
        if (i >= n) break;
    }
    return {};
}

struct BinaryReader {
    const unsigned char* p;
    size_t size;
    bool be(size_t at, size_t len, uint64_t& out) const {
        if (len == 0 || len > 8 || at > size || len > size - at) return false;
        out = 0;
        for (size_t k = 0; k < len; ++k) out = (out << 8) | p[at + k];
        return true;
    }
};

std::string checkBinary(const std::string& s) {
    constexpr size_t trailerSize = 32;
    if (s.size() < binaryMagicSize + trailerSize) return "truncated binary property list";
    BinaryReader r{reinterpret_cast<const unsigned char*>(s.data()), s.size()};
    const size_t trailer = s.size() - trailerSize;
    const unsigned offsetSize = r.p[trailer + 6], refSize = r.p[trailer + 7];
    uint64_t count = 0, top = 0, tableAt = 0;
    r.be(trailer + 8, 8, count);
    r.be(trailer + 16, 8, top);
    r.be(trailer + 24, 8, tableAt);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return "bad binary trailer";
    if (count == 0 || top >= count || tableAt < binaryMagicSize || tableAt > trailer ||
        count > (trailer - tableAt) / offsetSize)
        return "bad binary trailer";

    auto objectAt = [&](uint64_t index, uint64_t& at) {
        return r.be(tableAt + index * offsetSize, offsetSize, at) && at >= binaryMagicSize && at < tableAt;
    };
    // The object at `at`: for a container, where its references start and how many there are
    // (keys and values for a dictionary). Strings are checked for NUL characters, which libplist
    // cannot hold in a key or string (it stops the process on them).
    auto inspect = [&](uint64_t at, uint64_t& refsAt, uint64_t& refs) -> bool {
        const unsigned char marker = r.p[at];
        const unsigned type = marker >> 4;
        refs = 0;
        refsAt = at + 1;
        const bool container = type == 0xA || type == 0xC || type == 0xD;
        if (!container && type != 0x5 && type != 0x6) return true;
        uint64_t n = marker & 0x0F;
        uint64_t start = at + 1;
        if (n == 0x0F) {
            if (at + 1 >= tableAt) return false;
            const unsigned char intMarker = r.p[at + 1];
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return false;
            const size_t len = size_t(1) << (intMarker & 0x0F);
            if (!r.be(at + 2, len, n)) return false;
            start = at + 2 + len;
        }
        if (start > tableAt) return false;
        if (type == 0x5 || type == 0x6) {
            const uint64_t unit = type == 0x5 ? 1 : 2;
            if (n > (tableAt - start) / unit) return false;
            for (uint64_t k = 0; k < n; ++k) {
                const unsigned char* c = r.p + start + k * unit;
                if (c[0] == 0 && (unit == 1 || c[1] == 0)) return false;
            }
            return true;
        }
        if (type == 0xD) {
            if (n > UINT64_MAX / 2) return false;
            n *= 2;
        }
        if (n > (tableAt - start) / refSize) return false;
        refsAt = start;
        refs = n;
        return true;
    };

    // Depth-first over the object graph with an explicit stack no deeper than maxDepth + 1.
    // Memoised per object: the longest nesting below it and the number of objects it expands to.
    enum : uint8_t { unseen, active, finished };
    std::vector<uint8_t> state(count, unseen);
    std::vector<uint32_t> depth(count, 0);
    std::vector<uint64_t> expanded(count, 0);
    struct Frame {
        uint64_t index, refsAt, refs, next;
        uint32_t depth;
        uint64_t expanded;
    };
    std::vector<Frame> stack;
    const uint64_t expandLimit = PropertyList::maxObjects;

    auto enter = [&](uint64_t index) -> std::string {
        uint64_t at;
        if (!objectAt(index, at)) return "bad binary object offset";
        Frame f{index, 0, 0, 0, 0, 1};
        if (!inspect(at, f.refsAt, f.refs)) return "bad binary container or string";
        const bool container = (r.p[at] >> 4) == 0xA || (r.p[at] >> 4) == 0xC || (r.p[at] >> 4) == 0xD;
        if (container) {
            // Every object on the stack is a container holding this one, so the stack's size
            // plus one is this container's nesting level.
            if (stack.size() + 1 > static_cast<size_t>(PropertyList::maxDepth)) return "nesting too deep";
        }
        state[index] = active;
        stack.push_back(f);
        return {};
    };

    if (std::string e = enter(top); !e.empty()) return e;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.refs) {
            uint64_t child = 0;
            r.be(f.refsAt + f.next * refSize, refSize, child);
            ++f.next;
            if (child >= count) return "bad binary object reference";
            if (state[child] == active) return "binary property list refers to itself";
            if (state[child] == finished) {
                f.depth = std::max(f.depth, depth[child]);
                f.expanded += expanded[child];
                if (f.expanded > expandLimit) return "too many objects";
                continue;
            }
            if (std::string e = enter(child); !e.empty()) return e;
            continue;
        }
        Frame done = f;
        stack.pop_back();
        uint64_t at = 0;
        objectAt(done.index, at);
        const unsigned type = r.p[at] >> 4;
        const bool container = type == 0xA || type == 0xC || type == 0xD;
        depth[done.index] = done.depth + (container ? 1 : 0);
        expanded[done.index] = done.expanded;
        state[done.index] = finished;
        if (depth[done.index] > static_cast<uint32_t>(PropertyList::maxDepth)) return "nesting too deep";
        if (!stack.empty()) {
            Frame& parent = stack.back();
            parent.depth = std::max(parent.depth, depth[done.index]);
            parent.expanded += done.expanded;
            if (parent.expanded > expandLimit) return "too many objects";
        }
    }
    return {};
}

// ---- libplist nodes to and from Foundation objects -------------------------------------------

// Text as valid UTF-8, each invalid sequence replaced by U+FFFD. libplist reads XML text without
// checking it and writes binary text it cannot read back, so both directions pass through here.
std::string validUtf8(const char* text, size_t n) {
    std::string out;
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static constexpr uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= minimum[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (ok) {
            out.append(text + i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}
std::string validUtf8(const std::string& s) { return validUtf8(s.data(), s.size()); }

std::string isoDate(int32_t secondsSince2001) {
    constexpr int64_t epoch2001 = 978307200; // seconds from 1970 to 2001-01-01T00:00:00Z
    const time_t t = static_cast<time_t>(epoch2001 + secondsSince2001);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// libplist keeps one integer type; whether a value with the top bit set was written as an
// unsigned number only shows in the text it writes for it.
bool isUnsignedInteger(plist_t node) {
    PlistPtr copy(plist_copy(node));
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(static_cast<plist_t>(copy.get()), &xml, &len);
    if (!xml) return false;
    std::string text(xml, len);
    plist_to_xml_free(xml);
    return text.find("<integer>-") == std::string::npos;
}

Id toObject(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return boolean(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        if (v > static_cast<uint64_t>(INT64_MAX) && isUnsignedInteger(node)) return unsignedInteger(v);
        return integer(static_cast<int64_t>(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return real(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        if (!text) return str("");
        Id s = str(validUtf8(text, std::strlen(text)));
        std::free(text);
        return s;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return str(isoDate(sec));
    }
    case PLIST_ARRAY: {
        std::vector<Id> items;
        const uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (uint32_t k = 0; k < n; ++k)
            if (Id o = toObject(plist_array_get_item(node, k))) items.push_back(std::move(o));
        return array(std::move(items));
    }
    case PLIST_DICT: {
        Dictionary::Map m;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            if (Id o = toObject(value); o && key) m[validUtf8(key, std::strlen(key))] = std::move(o);
            std::free(key);
        }
        std::free(it);
        return dictionary(std::move(m));
    }
    default: // data, UIDs, nulls: not read
        return {};
    }
}

plist_t unsignedNode(uint64_t v) {
    // The one way libplist 2.2 makes an integer it will write as unsigned: reading it from text.
    const std::string xml = "<plist version=\"1.0\"><integer>" + std::to_string(v) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return node;
}

// None for objects of other classes; nullopt when the value cannot be written at all (nesting
// beyond maxDepth, which also catches a collection that contains itself).
std::optional<PlistPtr> toNode(const Id& o, int level) {
    if (auto s = objc::cast<String>(o)) return PlistPtr(plist_new_string(validUtf8(s->utf8()).c_str()));
    if (auto num = objc::cast<Number>(o)) {
        switch (num->kind()) {
        case Number::Kind::Bool: return PlistPtr(plist_new_bool(num->boolValue()));
        case Number::Kind::Int: return PlistPtr(plist_new_uint(static_cast<uint64_t>(num->integerValue())));
        case Number::Kind::UInt:
            if (num->unsignedValue() > static_cast<uint64_t>(INT64_MAX)) return PlistPtr(unsignedNode(num->unsignedValue()));
            return PlistPtr(plist_new_uint(num->unsignedValue()));
        case Number::Kind::Double: return PlistPtr(plist_new_real(num->doubleValue()));
        }
    }
    const bool isArray = objc::cast<Array>(o) != nullptr, isDict = objc::cast<Dictionary>(o) != nullptr;
    if ((isArray || isDict) && level >= PropertyList::maxDepth) return std::nullopt;
    if (auto a = objc::cast<Array>(o)) {
        PlistPtr node(plist_new_array());
        for (const Id& e : a->items()) {
            auto child = toNode(e, level + 1);
            if (!child) return std::nullopt;
            if (*child) plist_array_append_item(static_cast<plist_t>(node.get()), child->release());
        }
        return node;
    }
    if (auto d = objc::cast<Dictionary>(o)) {
        PlistPtr node(plist_new_dict());
        for (const auto& [k, v] : d->entries()) {
            auto child = toNode(v, level + 1);
            if (!child) return std::nullopt;
            if (*child) plist_dict_set_item(static_cast<plist_t>(node.get()), validUtf8(k).c_str(), child->release());
        }
        return node;
    }
    return PlistPtr();
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

} // namespace

PropertyList::Result PropertyList::parse(const std::string& bytes) {
    if (bytes.empty()) return {nullptr, "empty input"};
    if (bytes.size() > maxFileSize) return {nullptr, "larger than " + std::to_string(maxFileSize) + " bytes"};
    const bool binary = isBinary(bytes);
    if (std::string e = binary ? checkBinary(bytes) : checkXml(bytes); !e.empty()) return {nullptr, e};

    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    else
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return {nullptr, "not a property list"};
    PlistPtr owner(root);
    Id value = toObject(root);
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

std::string PropertyList::serialize(const Id& value, bool xml) {
    auto node = toNode(value, 0);
    if (!node || !*node) return {};
    char* out = nullptr;
    uint32_t len = 0;
    if (xml) {
        plist_to_xml(static_cast<plist_t>(node->get()), &out, &len);
        std::string s = out ? std::string(out, len) : std::string();
        plist_to_xml_free(out);
        return s;
    }
    plist_to_bin(static_cast<plist_t>(node->get()), &out, &len);
    std::string s = out ? std::string(out, len) : std::string();
    plist_to_bin_free(out);
    return s;
}

bool PropertyList::writeFileAtomically(const std::string& hostPath, const Id& value, bool xml) {
    const std::string bytes = serialize(value, xml);
    if (bytes.empty()) return false;
    const size_t slash = hostPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
    const std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    if (base.empty()) return false;

    // A hidden name that no reader of "<name>" or "<name>.*" mistakes for the file itself.
    std::string tmp = dir + "/." + base + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    const mode_t mode = ::stat(hostPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), hostPath.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk only with the directory.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace ns

#include "PropertyListGuard.h"

#include "PropertyList.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace ns {

namespace {

constexpr char binaryMagic[] = "bplist00";
constexpr size_t binaryMagicSize = 8;

// Both scans below are iterative and refuse anything whose nesting, or expanded size, is beyond
// the limits, and any markup whose reading could be ambiguous.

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

} // namespace

bool PropertyListGuard::isBinary(const std::string& b) noexcept {
    return b.size() >= binaryMagicSize && b.compare(0, binaryMagicSize, binaryMagic) == 0;
}

std::string PropertyListGuard::check(const std::string& bytes) {
    if (bytes.empty()) return "empty input";
    if (bytes.size() > PropertyList::maxFileSize)
        return "larger than " + std::to_string(PropertyList::maxFileSize) + " bytes";
    return isBinary(bytes) ? checkBinary(bytes) : checkXml(bytes);
}

} // namespace ns

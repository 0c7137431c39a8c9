/*
 * Screens property list bytes before a parser sees them. The binary route reads the trailer,
 * bounds the offset table, then walks the object graph from the top object, remembering per object
 * how deep it nests and how much it expands to. The XML route scans the text once from left to
 * right, alternating between character data and markup, and builds a simplified copy as a stack of
 * open elements decides what may come next. Both routes report by string: an empty one means
 * accepted, any other is the reason, and the XML output counts only when the result is empty.
 */
#include "PropertyListGuard.h"

#include "PropertyList.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace ns {

namespace {

constexpr char binaryMagic[] = "bplist00";
constexpr size_t binaryMagicSize = 8;

// Both passes below are iterative and refuse anything whose nesting, or object count, is beyond
// the limits.

// A NUL character, literal or as a character reference, which libplist cannot hold in a key or
// string (it stops the process on them).
bool holdsNul(const std::string& s) {
    if (s.find('\0') != std::string::npos) return true;
    // The raw text is searched without regard to context, so a reference inside a comment or CDATA
    // counts as well. "&#0;" and "&#x00;" are caught because all their digits are zero; "&#10;" is
    // not, and "&#x" with no digits is passed over.
    for (size_t i = s.find("&#"); i != std::string::npos; i = s.find("&#", i + 2)) {
        size_t k = i + 2;
        const bool hex = k < s.size() && (s[k] == 'x' || s[k] == 'X');
        if (hex) ++k;
        size_t digits = 0;
        bool nonZero = false;
        // The cast matters: isxdigit and isdigit are undefined for negative values, which plain
        // char can give for bytes beyond ASCII.
        for (; k < s.size() && std::isxdigit(static_cast<unsigned char>(s[k])); ++k, ++digits) {
            if (!hex && !std::isdigit(static_cast<unsigned char>(s[k]))) break;
            nonZero = nonZero || s[k] != '0';
        }
        if (digits > 0 && !nonZero) return true;
    }
    return false;
}

// Counts from 1 by rescanning from the start. That cost is paid only when an error is being
// reported, so the scanner needs no running line counter.
size_t lineAt(std::string_view s, size_t at) {
    size_t line = 1;
    for (size_t k = 0; k < at && k < s.size(); ++k) line += s[k] == '\n';
    return line;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The elements of a property list. Anything else is refused, as the platform refuses it.
enum class Element { Plist, Dict, Array, Key, String, Integer, Real, Date, Data, True, False, Unknown };

// The match is exact and case-sensitive, so "Dict" comes back as Unknown.
Element elementNamed(std::string_view n) {
    static constexpr std::pair<std::string_view, Element> names[] = {
        {"plist", Element::Plist}, {"dict", Element::Dict},       {"array", Element::Array},
        {"key", Element::Key},     {"string", Element::String},   {"integer", Element::Integer},
        {"real", Element::Real},   {"date", Element::Date},       {"data", Element::Data},
        {"true", Element::True},   {"false", Element::False}};
    for (const auto& [name, e] : names)
        if (n == name) return e;
    return Element::Unknown;
}

// These elements keep their character data and may not hold child elements; openElement() and
// text() both rely on that split.
bool holdsText(Element e) {
    return e == Element::Key || e == Element::String || e == Element::Integer || e == Element::Real ||
           e == Element::Date || e == Element::Data;
}

// An <integer>'s text as the platform reads it: white space around, an optional sign, then
// decimal digits ("010" is ten) or 0x and hex digits; from -2^63 up to 2^64-1. Written back in
// plain decimal, which is the one form libplist reads the same way.
bool canonicalInteger(std::string_view t, std::string& out) {
    size_t i = 0, end = t.size();
    while (i < end && isXmlSpace(t[i])) ++i;
    while (end > i && isXmlSpace(t[end - 1])) --end;
    bool negative = false;
    if (i < end && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    unsigned base = 10;
    // More than two characters must remain, so a bare "0x" stays in base 10 and is refused at the
    // x.
    if (end - i > 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left for empty text, white space alone or a lone sign.
    if (i >= end) return false;
    uint64_t magnitude = 0;
    for (; i < end; ++i) {
        const char c = t[i];
        const int d = c >= '0' && c <= '9' ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        // Tests for overflow before multiplying, since the product itself would wrap. With
        // 1844674407370955161 gathered, a final digit 5 gives exactly 2^64-1 and passes; with a 6
        // the quotient drops to 1844674407370955160 and the number is refused.
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / base) return false;
        magnitude = magnitude * base + static_cast<uint64_t>(d);
    }
    // The magnitude 2^63 itself is allowed with a minus sign, as it is the lowest signed 64-bit
    // value.
    if (negative && magnitude > uint64_t(1) << 63) return false;
    // The sign is dropped for zero, so "-0" becomes "0"; "0x1F" becomes "31" and "+7" becomes "7".
    out = (negative && magnitude ? "-" : "") + std::to_string(magnitude);
    return true;
}

// Used for CDATA content, which is literal and would turn into markup once its wrapper is gone.
// Quotes can stay as they are because the result lands between tags, not in an attribute.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out.push_back(c);
    }
}

// Good for one run: the stack, counters and flags are not reset. It holds a view of the input and
// a reference to the output, so both must outlive it, and they must not share storage because
// run() clears the output before reading on.
class XmlPreparer {
public:
    XmlPreparer(std::string_view s, std::string& out) : s_(s), out_(out) {}

    // Each turn handles the text up to the next '<' and then the one construct that starts there.
    // The error is tested after each step, so scanning ends at the first failure, with the output
    // left partly written.
    std::string run() {
        if (holdsNul(std::string(s_))) return "NUL character";
        out_.clear();
        out_.reserve(s_.size());
        while (i_ < s_.size()) {
            // i_ still points at the start of the text during the call, so an error about stray
            // text names the line where that stretch begins.
            const size_t lt = s_.find('<', i_);
            text(s_.substr(i_, (lt == std::string_view::npos ? s_.size() : lt) - i_));
            if (!error_.empty()) return error_;
            if (lt == std::string_view::npos) break;
            i_ = lt;
            markup();
            if (!error_.empty()) return error_;
        }
        // Input that ends with elements open is refused, naming the innermost one.
        if (!open_.empty()) return fail("<" + std::string(nameOf(open_.back())) + "> is not closed");
        // Either a <plist> wrapper or a bare value will do.
        if (!sawPlist_ && !sawValue_) return fail("no property list element");
        return {};
    }

private:
    // The array is indexed by the enum's value, so its order must follow Element exactly.
    static std::string_view nameOf(Element e) {
        static constexpr std::string_view names[] = {"plist", "dict", "array", "key",  "string", "integer",
                                                     "real",  "date", "data",  "true", "false",  "?"};
        return names[static_cast<size_t>(e)];
    }
    // The first error stays; later calls return it unchanged. The line is taken from i_, which
    // tag() has already moved past the '>' for most of its errors.
    std::string fail(const std::string& what) {
        if (error_.empty()) error_ = what + " on line " + std::to_string(lineAt(s_, i_));
        return error_;
    }
    // Only the innermost open element decides.
    bool inText() const { return !open_.empty() && holdsText(open_.back()); }

    // Character data: kept inside elements that hold text; elsewhere only white space is allowed.
    void text(std::string_view t) {
        if (t.empty()) return;
        if (inText()) {
            (open_.back() == Element::Integer ? integer_ : out_).append(t);
            return;
        }
        for (char c : t)
            if (!isXmlSpace(c)) {
                fail("text outside an element that holds text");
                return;
            }
    }

    // Skips to the end of a construct; false (with an error) when it never ends.
    bool skipPast(std::string_view term) {
        // The search starts at i_, so callers first step over the opening characters. Otherwise
        // "<!-->" would serve as its own end.
        const size_t end = s_.find(term, i_);
        if (end == std::string_view::npos) {
            fail("unterminated markup");
            return false;
        }
        i_ = end + term.size();
        return true;
    }

    void markup() {
        const std::string_view rest = s_.substr(i_);
        // Comments and CDATA must be recognised before the general "<!" case, which they also
        // match and which would end them at the first unquoted '>'.
        if (rest.rfind("<!--", 0) == 0) { // comments go; markup inside them is text of the comment
            i_ += 4;
            skipPast("-->");
            return;
        }
        if (rest.rfind("<![CDATA[", 0) == 0) {
            i_ += 9;
            const size_t start = i_;
            if (!skipPast("]]>")) return;
            // i_ is now past the terminator, so the three characters of "]]>" are taken off the
            // end.
            const std::string_view content = s_.substr(start, i_ - 3 - start);
            // Outside a text element, CDATA follows the rule for plain text: white space passes
            // and anything else is an error.
            if (!inText()) {
                text(content);
                return;
            }
            // Integer content is gathered unescaped because canonicalInteger() reads it directly;
            // it is not copied to the output as text.
            if (open_.back() == Element::Integer) integer_.append(content);
            else appendEscaped(out_, content);
            return;
        }
        if (rest.rfind("<?", 0) == 0) { // the XML declaration and other processing instructions
            i_ += 2;
            skipPast("?>");
            return;
        }
        if (rest.rfind("<!", 0) == 0) { // DOCTYPE, with an internal subset in brackets
            size_t k = i_ + 2;
            int brackets = 0;
            char quote = 0;
            // A '>' ends the declaration only outside quotes and brackets. In <!DOCTYPE plist
            // [<!ENTITY a "x>">]> the first two are skipped, one quoted and one inside the
            // brackets, and the last one ends it.
            for (; k < s_.size(); ++k) {
                const char c = s_[k];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++brackets;
                } else if (c == ']') {
                    --brackets;
                } else if (c == '>' && brackets <= 0) {
                    break;
                }
            }
            if (k >= s_.size()) {
                fail("unterminated declaration");
                return;
            }
            i_ = k + 1;
            return;
        }
        tag();
    }

    void tag() {
        // The tag ends at the first '>' outside an attribute's quotes.
        size_t k = i_ + 1;
        char quote = 0;
        for (; k < s_.size(); ++k) {
            const char c = s_[k];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                // An unquoted '<' here means the tag before it was not finished.
                fail("malformed tag");
                return;
            } else if (c == '>') {
                break;
            }
        }
        if (k >= s_.size()) {
            fail("unterminated tag");
            return;
        }
        std::string_view body = s_.substr(i_ + 1, k - i_ - 1);
        i_ = k + 1;
        // A tag is closing or empty, not both: "</dict/>" keeps its last slash, so its name reads
        // "dict/" and is refused as unknown.
        const bool closing = !body.empty() && body.front() == '/';
        if (closing) body.remove_prefix(1);
        const bool empty = !closing && !body.empty() && body.back() == '/';
        if (empty) body.remove_suffix(1);
        // The name runs to the first white space. Whatever follows in an opening tag is not copied
        // to the output.
        size_t nameEnd = 0;
        while (nameEnd < body.size() && !isXmlSpace(body[nameEnd])) ++nameEnd;
        const std::string_view name = body.substr(0, nameEnd);
        const Element e = elementNamed(name);
        if (e == Element::Unknown) {
            // The name is cut to 40 characters to keep the message short, however long the tag is.
            fail("unknown tag <" + std::string(name.substr(0, 40)) + ">");
            return;
        }
        if (closing) {
            if (nameEnd != body.size() && body.find_first_not_of(" \t\r\n", nameEnd) != std::string_view::npos) {
                fail("malformed closing tag");
                return;
            }
            close(e);
        } else {
            openElement(e, empty);
        }
    }

    // Checks where the element stands before changing the stack or the output. Start tags are
    // written at once, except for integers and booleans, which wait for close() because their
    // final form is known only there.
    void openElement(Element e, bool empty) {
        if (inText()) {
            fail("<" + std::string(nameOf(e)) + "> inside <" + std::string(nameOf(open_.back())) + ">");
            return;
        }
        if (!open_.empty() && (open_.back() == Element::True || open_.back() == Element::False)) {
            fail("<" + std::string(nameOf(open_.back())) + "> holds an element");
            return;
        }
        // The wrapper must be outermost and may appear once.
        if (e == Element::Plist) {
            if (sawPlist_ || !open_.empty()) {
                fail("a second <plist>");
                return;
            }
            sawPlist_ = true;
        } else {
            if (open_.empty() && sawValue_) {
                fail("a second top-level value");
                return;
            }
            if (!open_.empty() && open_.back() == Element::Plist && sawValue_) {
                fail("<plist> holds more than one value");
                return;
            }
            // Keys count towards the limit too, so a dictionary entry with a plain value costs
            // two.
            if (++objects_ > PropertyList::maxObjects) {
                fail("too many objects");
                return;
            }
            // One flag serves both bare values and those in <plist>. A key does not set it, so a
            // document of nothing but a bare <key> ends as having no property list element.
            if (e != Element::Key && (open_.empty() || open_.back() == Element::Plist)) sawValue_ = true;
        }
        if (e == Element::Dict || e == Element::Array) {
            // An empty tag has no close() to lower the count again, so it must not raise it.
            if (!empty && ++containers_ > static_cast<size_t>(PropertyList::maxDepth)) {
                fail("nesting too deep");
                return;
            }
        }
        if (empty) {
            emitEmpty(e);
            return;
        }
        open_.push_back(e);
        if (e == Element::Integer) integer_.clear();
        else if (e != Element::True && e != Element::False) out_ += "<" + std::string(nameOf(e)) + ">";
    }

    // An empty <integer/> has no digits to convert and is refused; other elements keep the short
    // form and are not pushed on the stack.
    void emitEmpty(Element e) {
        if (e == Element::Integer) {
            fail("empty <integer>");
            return;
        }
        out_ += "<" + std::string(nameOf(e)) + "/>";
    }

    // The name must match the innermost open element, which rules out overlaps such as
    // <array><dict></array>. The nesting count drops here, paired with the rise in openElement().
    void close(Element e) {
        if (open_.empty() || open_.back() != e) {
            fail("</" + std::string(nameOf(e)) + "> does not close the open element");
            return;
        }
        open_.pop_back();
        if (e == Element::Dict || e == Element::Array) --containers_;
        if (e == Element::Integer) {
            std::string canonical;
            if (!canonicalInteger(integer_, canonical)) {
                fail("bad <integer> \"" + integer_.substr(0, 40) + "\"");
                return;
            }
            out_ += "<integer>" + canonical + "</integer>";
        } else if (e == Element::True || e == Element::False) {
            out_ += "<" + std::string(nameOf(e)) + "/>";
        } else {
            out_ += "</" + std::string(nameOf(e)) + ">";
        }
    }

    std::string_view s_;
    std::string& out_;
    // Index of the next character not yet consumed.
    size_t i_ = 0;
    // Open elements, innermost last.
    std::vector<Element> open_;
    // How many of the open elements are dictionaries or arrays, which is the current nesting
    // level.
    size_t containers_ = 0;
    size_t objects_ = 0;
    bool sawPlist_ = false, sawValue_ = false;
    // Text of the open <integer>. It is gathered across pieces, so a comment or CDATA in the
    // middle does not split the number: "1<!-- x -->2" is 12.
    std::string integer_;
    std::string error_;
};

// Reads big-endian numbers of one to eight bytes from memory it does not own: 01 02 gives 258. A
// read outside the buffer returns false and leaves the result untouched.
struct BinaryReader {
    const unsigned char* p;
    size_t size;
    bool be(size_t at, size_t len, uint64_t& out) const {
        // at is compared first so that size - at cannot wrap below zero.
        if (len == 0 || len > 8 || at > size || len > size - at) return false;
        out = 0;
        for (size_t k = 0; k < len; ++k) out = (out << 8) | p[at + k];
        return true;
    }
};

// Returns an empty string when the trailer, offsets, strings and references hold together and the
// graph stays within the limits. Sizes are compared by subtracting or dividing known bounds, so
// that huge counts from the file cannot overflow the arithmetic.
std::string checkBinaryList(const std::string& s) {
    constexpr size_t trailerSize = 32;
    // This minimum guarantees that the trailer reads below stay in the buffer, which is why their
    // results are not tested.
    if (s.size() < binaryMagicSize + trailerSize) return "truncated binary property list";
    BinaryReader r{reinterpret_cast<const unsigned char*>(s.data()), s.size()};
    const size_t trailer = s.size() - trailerSize;
    const unsigned offsetSize = r.p[trailer + 6], refSize = r.p[trailer + 7];
    uint64_t count = 0, top = 0, tableAt = 0;
    r.be(trailer + 8, 8, count);
    r.be(trailer + 16, 8, top);
    r.be(trailer + 24, 8, tableAt);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return "bad binary trailer";
    // The table must lie between the header and the trailer and have room for each offset. A list
    // with one nine-byte object has its table at 17 and its trailer at 18, leaving room for
    // exactly one one-byte offset. The test also ties count to the file's size before the vectors
    // below are allocated by it.
    if (count == 0 || top >= count || tableAt < binaryMagicSize || tableAt > trailer ||
        count > (trailer - tableAt) / offsetSize)
        return "bad binary trailer";

    // Expects index below count, which keeps the table position in range. The offset found must
    // point between the header and the table.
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
        // Other types hold no references, so they are leaves of the walk.
        if (!container && type != 0x5 && type != 0x6) return true;
        uint64_t n = marker & 0x0F;
        uint64_t start = at + 1;
        // A low half of 15 means the real count follows as an integer object. For 5F 10 14, the 10
        // announces a one-byte integer, 14 gives 20 characters, and the text starts three bytes
        // after the marker.
        if (n == 0x0F) {
            if (at + 1 >= tableAt) return false;
            const unsigned char intMarker = r.p[at + 1];
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return false;
            const size_t len = size_t(1) << (intMarker & 0x0F);
            if (!r.be(at + 2, len, n)) return false;
            start = at + 2 + len;
        }
        // be() only checks against the whole buffer, so a count could run into the table. The
        // unsigned subtractions below also need start to be no greater than tableAt.
        if (start > tableAt) return false;
        if (type == 0x5 || type == 0x6) {
            // Type 6 counts 16-bit units, so each takes two bytes.
            const uint64_t unit = type == 0x5 ? 1 : 2;
            if (n > (tableAt - start) / unit) return false;
            for (uint64_t k = 0; k < n; ++k) {
                const unsigned char* c = r.p + start + k * unit;
                // A 16-bit unit is NUL only when both bytes are zero; 00 41 is the letter A.
                if (c[0] == 0 && (unit == 1 || c[1] == 0)) return false;
            }
            return true;
        }
        if (type == 0xD) {
            // A dictionary stores one reference per key and one per value, so marker D2 stands for
            // four references. The test keeps the doubling from wrapping.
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
        // next is the position of the next reference to follow. depth is the deepest nesting found
        // among the children so far, and expanded is the running object count.
        uint64_t index, refsAt, refs, next;
        uint32_t depth;
        uint64_t expanded;
    };
    std::vector<Frame> stack;
    const uint64_t expandLimit = PropertyList::maxObjects;

    // Validates one object and pushes it as active; its children are left to the loop. expanded
    // starts at 1 for the object itself.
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
            // Cannot fail, since inspect() made sure that the references end before the offset
            // table.
            r.be(f.refsAt + f.next * refSize, refSize, child);
            ++f.next;
            if (child >= count) return "bad binary object reference";
            // Active objects are those on the stack, so meeting one again means that it contains
            // itself.
            if (state[child] == active) return "binary property list refers to itself";
            if (state[child] == finished) {
                // A shared object is charged again for each reference without being walked again.
                // An array naming the same ten-object child three times counts 31; a chain of
                // arrays that each name the next one twice doubles at each step, yet is still
                // measured in one pass.
                f.depth = std::max(f.depth, depth[child]);
                f.expanded += expanded[child];
                if (f.expanded > expandLimit) return "too many objects";
                continue;
            }
            if (std::string e = enter(child); !e.empty()) return e;
            // enter() may have reallocated the stack and left f dangling, so the loop fetches the
            // top frame afresh.
            continue;
        }
        // Copied because pop_back() destroys the frame that f refers to.
        Frame done = f;
        stack.pop_back();
        uint64_t at = 0;
        objectAt(done.index, at);
        const unsigned type = r.p[at] >> 4;
        const bool container = type == 0xA || type == 0xC || type == 0xD;
        // Leaves have depth 0, an array of strings 1, and an array holding that array 2.
        depth[done.index] = done.depth + (container ? 1 : 0);
        expanded[done.index] = done.expanded;
        state[done.index] = finished;
        // The check in enter() sees only the path by which an object was first reached. A finished
        // subtree met again lower down is not re-entered, so its remembered depth has to be tested
        // here as it adds up through the parents.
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

// Looks at the first eight bytes only; the rest is left to checkBinary().
bool PropertyListGuard::isBinary(const std::string& b) noexcept {
    return b.size() >= binaryMagicSize && b.compare(0, binaryMagicSize, binaryMagic) == 0;
}

// The size limit comes first, so an oversized input is refused without being walked.
std::string PropertyListGuard::checkBinary(const std::string& bytes) {
    if (bytes.size() > PropertyList::maxFileSize)
        return "larger than " + std::to_string(PropertyList::maxFileSize) + " bytes";
    return checkBinaryList(bytes);
}

// When the size limit refuses the text, out is left as it was; otherwise run() replaces or clears
// it, unless it first finds a NUL.
std::string PropertyListGuard::prepareXml(std::string_view utf8, std::string& out) {
    if (utf8.size() > PropertyList::maxFileSize)
        return "larger than " + std::to_string(PropertyList::maxFileSize) + " bytes";
    return XmlPreparer(utf8, out).run();
}

} // namespace ns

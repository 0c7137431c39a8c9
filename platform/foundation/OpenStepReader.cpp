/*
 * Parses the OpenStep text form of a property list, already decoded to UTF-32, into dictionaries,
 * arrays, strings and data. parseTop starts a recursive descent in which parseValue picks a reader
 * by the first character, and the container readers call back into it. They share the position i_,
 * an object count and an error text; the first error sticks, makes every level return none, and is
 * handed out by read. Text that turns out to be a dictionary without braces is read again from its
 * start.
 */
#include "OpenStepReader.h"

#include "Array.h"
#include "Data.h"
#include "Dictionary.h"
#include "NextStepEncoding.h"
#include "PropertyList.h"
#include "String.h"
#include "Utf8.h"

#include <vector>

namespace ns {

namespace {

constexpr char32_t replacement = Utf8::replacement;

// Besides ASCII white space this accepts the byte order mark and the Unicode line and paragraph
// separators, so a leading U+FEFF is skipped like a blank.
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xFEFF ||
           c == 0x2028 || c == 0x2029;
}
// Characters a string may hold without quotes. '/' is one of them, so parseString itself has to
// stop where a '/' opens a comment.
bool isBare(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}
int hexValue(char32_t c) {
    return c >= '0' && c <= '9' ? int(c - '0') : c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? int(c - 'A' + 10) : -1;
}

// Recursive descent; the recursion is bounded by PropertyList::maxDepth, the work by the text's
// length, and memory by PropertyList::maxObjects.
class Parser {
public:
    explicit Parser(std::u32string_view text) : s_(text) {}

    Id parseTop() {
        skip();
        if (failed()) return fail();
        if (i_ >= s_.size()) return dictionary(); // only white space and comments
        const size_t start = i_;
        Id value = parseValue(0);
        if (failed()) return fail();
        skip();
        if (failed()) return fail();
        if (i_ >= s_.size()) return value;
        // A string followed by '=' or ';' starts a strings-style dictionary without braces.
        if (objc::cast<String>(value) && (peek('=') || peek(';'))) {
            // Goes back to read the first string again, this time as a key. The object count
            // restarts too, since that string was already counted as a value.
            i_ = start;
            objects_ = 0;
            Id dict = parseEntries(0, false);
            return failed() ? fail() : dict;
        }
        error("unexpected text after the property list");
        return fail();
    }

private:
    bool failed() const { return !error_.empty(); }
    void error(const std::string& what) {
        // The first error is the cause, and a later one raised while the calls unwind must not
        // replace it.
        if (failed()) return;
        size_t line = 1;
        for (size_t k = 0; k < i_ && k < s_.size(); ++k) line += s_[k] == '\n';
        error_ = what + " on line " + std::to_string(line);
    }
    Id fail() { return nullptr; }

    bool peek(char32_t c) const { return i_ < s_.size() && s_[i_] == c; }

    // Counts one more object against the limit. Containers call it before reading their contents,
    // strings and data after reading theirs.
    bool count() {
        if (++objects_ > PropertyList::maxObjects) {
            error("too many objects");
            return false;
        }
        return true;
    }

    // White space and comments; an unterminated block comment is an error.
    void skip() {
        while (i_ < s_.size()) {
            if (isSpace(s_[i_])) {
                ++i_;
            } else if (s_[i_] == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
                while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
            } else if (s_[i_] == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
                const size_t end = s_.find(U"*/", i_ + 2);
                if (end == std::u32string_view::npos) {
                    // Raised before i_ moves to the end, so the message names the line where the
                    // comment opens.
                    error("unterminated comment");
                    i_ = s_.size();
                    return;
                }
                i_ = end + 2;
            } else {
                return;
            }
        }
    }

    // Expects white space to be skipped already. depth is the number of brackets open around this
    // value, so a text can nest maxDepth of them and the next one is refused before the recursion
    // goes deeper.
    Id parseValue(int depth) {
        if (i_ >= s_.size()) {
            error("a value was expected, the text ended");
            return fail();
        }
        const char32_t c = s_[i_];
        if (c == '{' || c == '(') {
            if (depth >= PropertyList::maxDepth) {
                error("nesting too deep");
                return fail();
            }
            ++i_;
            return c == '{' ? parseEntries(depth + 1, true) : parseArray(depth + 1);
        }
        if (c == '<') return parseData();
        std::string text;
        if (!parseString(text)) {
            // parseString stays silent when no string starts here, so the message is made at this
            // point. A character outside ASCII does not fit in one char and is shown as '?'.
            if (!failed()) error(std::string("unexpected character '") + (c < 0x80 ? std::string(1, char(c)) : "?") + "'");
            return fail();
        }
        return count() ? str(std::move(text)) : fail();
    }

    // Entries up to '}' (braced) or the end of the text (a strings-style dictionary).
    Id parseEntries(int depth, bool braced) {
        if (!count()) return fail();
        Dictionary::Map entries;
        for (;;) {
            skip();
            if (failed()) return fail();
            if (braced && peek('}')) {
                ++i_;
                break;
            }
            if (i_ >= s_.size()) {
                if (braced) {
                    error("'}' was expected, the text ended");
                    return fail();
                }
                break;
            }
            std::string key;
            if (!parseString(key)) {
                if (!failed()) error("a dictionary key was expected");
                return fail();
            }
            skip();
            Id value;
            if (peek(';')) {
                value = str(key); // `key;` maps the key to itself
            } else {
                if (!peek('=')) {
                    error("'=' was expected after a dictionary key");
                    return fail();
                }
                ++i_;
                skip();
                value = parseValue(depth);
                if (failed()) return fail();
                skip();
                if (!peek(';')) {
                    error("';' was expected after a dictionary entry");
                    return fail();
                }
            }
            // Both branches arrive with i_ on the ';', which is consumed here.
            ++i_;
            entries[std::move(key)] = std::move(value); // a later entry replaces an earlier one
        }
        return dictionary(std::move(entries));
    }

    Id parseArray(int depth) {
        if (!count()) return fail();
        std::vector<Id> items;
        for (;;) {
            skip();
            if (failed()) return fail();
            // Checked at the start of each round, so () is an empty array and a comma before the
            // bracket is accepted: (a, b,) holds two items. In (a,,b) parseValue meets the second
            // comma and fails.
            if (peek(')')) {
                ++i_;
                break;
            }
            items.push_back(parseValue(depth));
            if (failed()) return fail();
            skip();
            if (peek(',')) {
                ++i_;
            } else if (!peek(')')) {
                error(i_ >= s_.size() ? "')' was expected, the text ended" : "',' or ')' was expected in an array");
                return fail();
            }
        }
        return array(std::move(items));
    }

    Id parseData() {
        ++i_; // '<'
        std::string bytes;
        // First digit of an unfinished pair, or -1 when none is waiting. In <4a 6f> the 4 waits
        // here until the a completes the byte 0x4A; white space may fall anywhere, even inside a
        // pair.
        int high = -1;
        for (;;) {
            if (i_ >= s_.size()) {
                error("'>' was expected, the text ended");
                return fail();
            }
            const char32_t c = s_[i_++];
            if (c == '>') break;
            if (isSpace(c)) continue;
            const int v = hexValue(c);
            if (v < 0) {
                --i_;
                error("a hex digit was expected in data");
                return fail();
            }
            if (high < 0) {
                high = v;
            } else {
                bytes.push_back(static_cast<char>(high << 4 | v));
                high = -1;
            }
        }
        // A digit still waiting at '>' has no partner, and the data is refused rather than padded.
        if (high >= 0) {
            error("data holds an odd number of hex digits");
            return fail();
        }
        return count() ? data(std::move(bytes)) : fail();
    }

    // A quoted or bare string; false (without an error) when none starts here.
    bool parseString(std::string& out) {
        if (failed() || i_ >= s_.size()) return false;
        if (peek('"') || peek('\'')) return parseQuoted(out);
        const size_t start = i_;
        // A '/' that starts a comment ends a bare word.
        while (i_ < s_.size() && isBare(s_[i_]) &&
               !(s_[i_] == '/' && i_ + 1 < s_.size() && (s_[i_ + 1] == '/' || s_[i_ + 1] == '*'))) {
            Utf8::append(out, s_[i_]);
            ++i_;
        }
        // No character taken means no bare string starts here; i_ has not moved, and the caller
        // chooses the message. An empty string therefore has to be written with quotes.
        return i_ > start;
    }

    // Reads up to most hex digits starting at at, without moving i_, and returns how many it
    // found. Escapes may thus be shorter than four digits: after \U, the text 41; gives the value
    // 0x41 and a count of 2.
    size_t hexDigits(size_t at, size_t most, char32_t& value) const {
        size_t n = 0;
        value = 0;
        for (; n < most && at + n < s_.size(); ++n) {
            const int d = hexValue(s_[at + n]);
            if (d < 0) break;
            value = value * 16 + static_cast<char32_t>(d);
        }
        return n;
    }

    // A NUL, literal or escaped, is refused as the other forms' readers refuse it: the binary
    // writer could not keep it, so a rewrite would cut the string short.
    bool nulInString() {
        error("NUL character in a string");
        return false;
    }

    // Expects i_ on the opening quote. Only the same character closes the string, so double quotes
    // inside single ones are plain text.
    bool parseQuoted(std::string& out) {
        const char32_t quote = s_[i_++];
        char32_t pendingHigh = 0; // a high surrogate waiting for its low half
        // Writes U+FFFD for a high surrogate whose low half did not follow. It has to run before
        // anything else is appended, or the replacement would land behind text that came after it.
        auto flushHigh = [&] {
            if (pendingHigh) Utf8::append(out, replacement);
            pendingHigh = 0;
        };
        while (i_ < s_.size()) {
            const char32_t c = s_[i_++];
            if (c == quote) {
                flushHigh();
                return true;
            }
            if (c == 0) return nulInString();
            if (c != '\\') {
                flushHigh();
                Utf8::append(out, c);
                continue;
            }
            // A backslash as the very last character leaves the loop and is reported as an
            // unterminated string.
            if (i_ >= s_.size()) break;
            const char32_t e = s_[i_++];
            if (e == 0) return nulInString();
            if (e == 'U' || e == 'u') {
                char32_t unit = 0;
                const size_t n = hexDigits(i_, 4, unit);
                if (n == 0) { // not an escape after all: the letter itself
                    flushHigh();
                    Utf8::append(out, e);
                    continue;
                }
                i_ += n;
                if (unit == 0) return nulInString();
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // With two high halves in a row the first is replaced and the second starts
                    // waiting.
                    flushHigh();
                    pendingHigh = unit;
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    // Joins the two halves: \UD83D\UDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // U+1F600. A low half with no high one waiting becomes U+FFFD.
                    Utf8::append(out, pendingHigh ? 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00)
                                                  : replacement);
                    pendingHigh = 0;
                } else {
                    flushHigh();
                    Utf8::append(out, unit);
                }
                continue;
            }
            flushHigh();
            if (e >= '0' && e <= '7') {
                char32_t v = e - '0';
                // At most two more digits belong to the escape: \101 gives 65, and in \1012 the
                // final 2 is ordinary text.
                for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k)
                    v = v * 8 + (s_[i_++] - '0');
                // One byte of the NeXTSTEP character set; as on the platform, \400 and above keep
                // only their low eight bits.
                const char32_t c8 = NextStepEncoding::toUnicode(static_cast<uint8_t>(v & 0xFF));
                if (c8 == 0) return nulInString();
                Utf8::append(out, c8);
                continue;
            }
            switch (e) {
            case 'n': Utf8::append(out, '\n'); break;
            case 't': Utf8::append(out, '\t'); break;
            case 'r': Utf8::append(out, '\r'); break;
            case 'a': Utf8::append(out, '\a'); break;
            case 'b': Utf8::append(out, '\b'); break;
            case 'f': Utf8::append(out, '\f'); break;
            case 'v': Utf8::append(out, '\v'); break;
            default: Utf8::append(out, e); break; // \" \' \\ and any other character stand for themselves
            }
        }
        error("unterminated string");
        return false;
    }

    // Only a view, so the caller's text must outlive the parser.
    std::u32string_view s_;
    size_t i_ = 0;
    size_t objects_ = 0;
    std::string error_;

public:
    const std::string& errorText() const { return error_; }
};

} // namespace

Id OpenStepReader::read(std::u32string_view text, std::string& error) {
    Parser p(text);
    Id value = p.parseTop();
    // Cleared on success, so a message left in the caller's string by an earlier read does not
    // linger.
    error = value ? std::string() : p.errorText();
    return value;
}

// Tells whether the text opens with a closed <...> run of nothing but hex digits and white space.
// Markup such as <plist> fails at the 'p', and so does a run with no '>'. The digits are not
// counted here, so <abc> passes and its odd length is left for read to report.
bool OpenStepReader::startsWithData(std::u32string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '<') return false;
    for (++i; i < text.size(); ++i) {
        if (text[i] == '>') return true;
        if (!isSpace(text[i]) && hexValue(text[i]) < 0) return false;
    }
    return false;
}

} // namespace ns

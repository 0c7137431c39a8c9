#include "StringsFile.h"

#include "Dictionary.h"
#include "PropertyList.h"
#include "String.h"
#include "Utf8.h"

#include <fstream>
#include <iterator>

namespace ns {

namespace {

constexpr char32_t replacement = Utf8::replacement;

std::u32string decodeUtf16(const std::string& s, bool bigEndian) {
    std::u32string out;
    auto unit = [&](size_t k) -> char32_t {
        auto a = static_cast<unsigned char>(s[k]), b = static_cast<unsigned char>(s[k + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    size_t i = 2;
    for (; i + 1 < s.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        out.push_back(u >= 0xD800 && u <= 0xDFFF ? replacement : u);
    }
    if (i < s.size()) out.push_back(replacement); // an odd trailing byte
    return out;
}

// The text form, read from decoded characters.
class TextParser {
public:
    explicit TextParser(std::u32string text) : s_(std::move(text)) {}

    StringsFile::Result parse() {
        StringsFile::Table table;
        skip();
        bool braced = peek('{');
        if (braced) {
            ++i_;
            skip();
        }
        while (i_ < s_.size() && !(braced && peek('}'))) {
            std::string key, value;
            if (!token(key)) return fail("a key was expected");
            skip();
            if (peek('=')) {
                ++i_;
                skip();
                if (!token(value)) return fail("a value was expected after '='");
                skip();
            } else {
                value = key;
            }
            if (!peek(';')) return fail("';' was expected after an entry");
            ++i_;
            table[std::move(key)] = std::move(value);
            skip();
        }
        if (!error_.empty()) return fail(error_);
        // (an unterminated comment ends the loop with error_ set)
        if (braced) {
            if (!peek('}')) return fail("'}' was expected");
            ++i_;
            skip();
            if (i_ < s_.size()) return fail("text after the closing '}'");
        }
        return {std::move(table), {}};
    }

private:
    StringsFile::Result fail(const std::string& what) {
        return {std::nullopt, (error_.empty() ? what : error_) + " (character " + std::to_string(i_) + ")"};
    }
    bool peek(char32_t c) const { return i_ < s_.size() && s_[i_] == c; }

    static bool isSpace(char32_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xFEFF ||
               c == 0x2028 || c == 0x2029;
    }
    static bool isBare(char32_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // White space and comments; an unterminated block comment is an error.
    void skip() {
        while (i_ < s_.size()) {
            if (isSpace(s_[i_])) {
                ++i_;
            } else if (s_[i_] == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
                while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
            } else if (s_[i_] == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
                size_t end = s_.find(U"*/", i_ + 2);
                if (end == std::u32string::npos) {
                    error_ = "an unterminated comment";
                    i_ = s_.size();
                    return;
                }
                i_ = end + 2;
            } else {
                return;
            }
        }
    }

    bool token(std::string& out) {
        if (!error_.empty()) return false;
        if (peek('"') || peek('\'')) return quoted(out);
        size_t start = i_;
        // A '/' that starts a comment ends a bare word.
        while (i_ < s_.size() && isBare(s_[i_]) &&
               !(s_[i_] == '/' && i_ + 1 < s_.size() && (s_[i_ + 1] == '/' || s_[i_ + 1] == '*'))) {
            Utf8::append(out, s_[i_]);
            ++i_;
        }
        return i_ > start;
    }

    size_t hexDigits(size_t at, size_t most, char32_t& value) const {
        size_t n = 0;
        value = 0;
        for (; n < most && at + n < s_.size(); ++n) {
            char32_t c = s_[at + n];
            int d = c >= '0' && c <= '9' ? int(c - '0') : c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
                  : c >= 'A' && c <= 'F' ? int(c - 'A' + 10) : -1;
            if (d < 0) break;
            value = value * 16 + static_cast<char32_t>(d);
        }
        return n;
    }

    bool quoted(std::string& out) {
        const char32_t quote = s_[i_++];
        char32_t pendingHigh = 0; // a high surrogate waiting for its low half
        auto flushHigh = [&] {
            if (pendingHigh) Utf8::append(out, replacement);
            pendingHigh = 0;
        };
        while (i_ < s_.size()) {
            char32_t c = s_[i_++];
            if (c == quote) {
                flushHigh();
                return true;
            }
            if (c != '\\') {
                flushHigh();
                Utf8::append(out, c);
                continue;
            }
            if (i_ >= s_.size()) break;
            char32_t e = s_[i_++];
            if (e == 'U' || e == 'u') {
                char32_t unit = 0;
                size_t n = hexDigits(i_, 4, unit);
                if (n == 0) { // not an escape after all: the letter itself
                    flushHigh();
                    Utf8::append(out, e);
                    continue;
                }
                i_ += n;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    flushHigh();
                    pendingHigh = unit;
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    if (pendingHigh) Utf8::append(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                    else Utf8::append(out, replacement);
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
                for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k) v = v * 8 + (s_[i_++] - '0');
                Utf8::append(out, v);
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
        error_ = "an unterminated string";
        return false;
    }

    std::u32string s_;
    size_t i_ = 0;
    std::string error_;
};

bool looksLikePropertyList(const std::string& bytes) {
    if (bytes.compare(0, 6, "bplist") == 0) return true;
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r')) ++i;
    return i < bytes.size() && bytes[i] == '<';
}

} // namespace

StringsFile::Result StringsFile::parse(const std::string& bytes) {
    if (bytes.size() > maxFileSize) return {std::nullopt, "the table is larger than " + std::to_string(maxFileSize) + " bytes"};
    if (looksLikePropertyList(bytes)) {
        PropertyList::Result read = PropertyList::parse(bytes);
        if (!read.value) return {std::nullopt, read.error};
        auto dict = objc::cast<Dictionary>(read.value);
        if (!dict) return {std::nullopt, "the property list is not a dictionary"};
        Table table;
        for (const auto& [key, value] : dict->entries())
            if (objc::cast<String>(value)) table[key] = text(value);
        return {std::move(table), {}};
    }
    std::u32string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        text = decodeUtf16(bytes, false);
    else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
        text = decodeUtf16(bytes, true);
    else
        text = Utf8::decode(std::string_view(bytes).substr(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0));
    return TextParser(std::move(text)).parse();
}

StringsFile::Result StringsFile::readFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return {std::nullopt, "cannot open " + hostPath};
    std::string bytes;
    bytes.resize(maxFileSize + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) return {std::nullopt, "cannot read " + hostPath};
    return parse(bytes);
}

} // namespace ns

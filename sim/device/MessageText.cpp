/*
 * Walks text one code point at a time, copying or escaping each. The quoted and one-line forms
 * share that walk and differ in the quote flag and in how they treat the ends.
 */
#include "MessageText.h"

#include "foundation/Utf8.h"

namespace sim {

namespace {

void appendHex(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

// Copies text with controls and malformed bytes escaped; `quote` also escapes '"' and '\'.
void escape(std::string& out, std::string_view text, bool quote) {
    // The loop has no step of its own: next advances at past what it decoded, and start keeps the
    // beginning so the original bytes can be copied or escaped.
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = ns::Utf8::next(text, at);
        const unsigned char first = static_cast<unsigned char>(text[start]);
        // A replacement character spelled out in the input as EF BF BD is well-formed and kept;
        // the same result from other bytes means a malformed one.
        if (c == ns::Utf8::replacement && text.substr(start, at - start) != "\xEF\xBF\xBD") {
            appendHex(out, first); // a malformed byte: `next` moved past it alone
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            // Controls from U+0080 up take two bytes in UTF-8, so U+009B comes out as \xC2\x9B,
            // while 0x1B gives just \x1B.
            if (c < 0x80) appendHex(out, first);
            else for (size_t k = start; k < at; ++k) appendHex(out, static_cast<unsigned char>(text[k]));
        } else if (quote && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out.append(text.substr(start, at - start));
        }
    }
}

} // namespace

std::string MessageText::quoted(std::string_view text) {
    std::string out = "\"";
    escape(out, text, true);
    out += '"';
    return out;
}

std::string MessageText::oneLine(std::string_view message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
    std::string out;
    escape(out, message, false);
    return out;
}

size_t MessageText::firstMalformed(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i)
        if (!ns::Utf8::isValid(args[i])) return i;
    return std::string::npos;
}

} // namespace sim

/*
 * Finds matches by comparing the NFD form of stretches of the text with the NFD form of the
 * target. The text itself is kept as UTF-16 and its unmatched parts are copied from there, so they
 * are not normalized in the result. The method for messages wraps the C++ function and answers its
 * receiver when the text comes out unchanged.
 */
#include "StringReplacing.h"

#include "String.h"
#include "Utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <vector>

namespace ns {

namespace {

// Characters past U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the subtraction,
// giving D83D and DE00.
std::u16string utf16(std::string_view text) {
    std::u16string out;
    for (char32_t c : Utf8::decode(text)) {
        if (c > 0xFFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

icu::UnicodeString nfd(const icu::Normalizer2& n, const icu::UnicodeString& s) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = n.normalize(s, status);
    return U_FAILURE(status) ? s : out;
}

} // namespace

std::string StringReplacing::replacingOccurrences(std::string_view text, std::string_view target, std::string_view with) {
    if (target.empty()) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    // A match starts and ends where a new character begins in the text (never inside a
    // composed character or before a combining mark of its own) and has the target's
    // decomposition: "é" matches "e" + U+0301 and the other way round, "e" never matches in "é".
    const std::u16string units = utf16(text);
    // This constructor borrows the buffer without copying, so `units` must outlive `source` and
    // stay unmodified.
    const icu::UnicodeString source(false, units.data(), static_cast<int32_t>(units.size()));
    const icu::UnicodeString wanted = nfd(*n, icu::UnicodeString::fromUTF8(icu::StringPiece(target.data(), static_cast<int32_t>(target.size()))));
    if (wanted.isEmpty()) return std::string(text);
    std::vector<int32_t> boundaries;
    // Steps by whole characters, so a surrogate pair is not split. "e" + U+0301 + "x" gives 0 and
    // 2, and the end adds 3.
    for (int32_t k = 0; k < source.length(); k = source.moveIndex32(k, 1))
        if (k == 0 || n->hasBoundaryBefore(source.char32At(k))) boundaries.push_back(k);
    boundaries.push_back(source.length());

    icu::UnicodeString out;
    int32_t copied = 0;
    for (size_t b = 0; b + 1 < boundaries.size();) {
        // 0 can mean "no match" because a match ends at index b + 1 or later.
        size_t end = 0;
        icu::UnicodeString piece;
        for (size_t e = b + 1; e < boundaries.size(); ++e) {
            piece = nfd(*n, icu::UnicodeString(source, boundaries[b], boundaries[e] - boundaries[b]));
            if (piece == wanted) {
                end = e;
                break;
            }
            // A longer stretch can't match once its form is as long as the target's or differs
            // from the target's start: for "ab" in "acb", the search from "a" stops at "ac".
            if (piece.length() >= wanted.length() || wanted.compare(0, piece.length(), piece) != 0) break;
        }
        if (!end) {
            ++b;
            continue;
        }
        out.append(source, copied, boundaries[b] - copied);
        out.append(icu::UnicodeString::fromUTF8(icu::StringPiece(with.data(), static_cast<int32_t>(with.size()))));
        copied = boundaries[end];
        // Goes on after the match, so "aa" is found once in "aaa" and the replacement is not
        // searched.
        b = end;
    }
    // Each match ends past index 0, so 0 here means none was found.
    if (copied == 0) return std::string(text);
    out.append(source, copied, source.length() - copied);
    std::string result;
    out.toUTF8String(result);
    return result;
}

objc::Id stringByReplacingOccurrences(objc::Object* self, objc::Sel, objc::Id target, objc::Id replacement) {
    auto* s = objc::self<String>(self);
    const std::string find = text(target);
    if (find.empty()) return objc::Id(self);
    std::string replaced = StringReplacing::replacingOccurrences(s->utf8(), find, text(replacement));
    // Comparing the texts also covers a target replaced by itself.
    if (replaced == s->utf8()) return objc::Id(self);
    return str(std::move(replaced));
}

} // namespace ns

#include "StringCompare.h"

#include "String.h"

namespace ns {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char fold(unsigned char c, bool caseless) {
    return caseless && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Compares the digit runs a[i..) and b[j..) by value and moves both indexes past them.
int compareDigitRuns(std::string_view a, size_t& i, std::string_view b, size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
    size_t ai = i, bj = j;
    while (i < a.size() && isDigit(a[i])) ++i;
    while (j < b.size() && isDigit(b[j])) ++j;
    size_t lengthA = i - ai, lengthB = j - bj;
    // Without leading zeros, a longer run is a larger number; runs of one length compare as text.
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    int c = a.substr(ai, lengthA).compare(b.substr(bj, lengthB));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
} // namespace

int StringCompare::compare(std::string_view a, std::string_view b, uint64_t options) {
    const bool numeric = options & numericSearch;
    const bool caseless = options & caseInsensitiveSearch;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && isDigit(a[i]) && isDigit(b[j])) {
            if (int c = compareDigitRuns(a, i, b, j)) return c;
            continue;
        }
        unsigned char x = fold(static_cast<unsigned char>(a[i]), caseless);
        unsigned char y = fold(static_cast<unsigned char>(b[j]), caseless);
        if (x != y) return x < y ? -1 : 1;
        ++i, ++j;
    }
    bool aLeft = i < a.size(), bLeft = j < b.size();
    return aLeft == bLeft ? 0 : aLeft ? 1 : -1;
}

int64_t compareOptions(objc::Object* self, objc::Sel, objc::Id other, uint64_t options) {
    auto* a = objc::self<String>(self);
    auto* b = dynamic_cast<String*>(other.get());
    return StringCompare::compare(a->utf8(), b ? std::string_view(b->utf8()) : std::string_view(), options);
}

int64_t compareStrings(objc::Object* self, objc::Sel s, objc::Id other) {
    return compareOptions(self, s, std::move(other), 0);
}

} // namespace ns

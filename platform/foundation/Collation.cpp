/*
 * Compares text and makes sort keys with one ICU collator, opened for the device's locale on first
 * use and replaced whole by a reload. Each operation takes its own shared pointer to the collator,
 * so work under way ends with the one it began with. Kept keys carry the number of the load that
 * made them, which is how a key from a replaced collator is told apart and made anew. When ICU
 * gives no collator, both comparing and key making fall back to byte order.
 */
#include "Collation.h"

#include "Locale.h"

#include "CollationKeys.h"
#include "String.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ns {

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

struct LoadedCollator {
    uint64_t generation = 0; // tells this collator's keys from those of any other load
    std::string locale;
    std::unique_ptr<UCollator, CollatorCloser> collator;
};

// The device's current locale (AppleLocale of .GlobalPreferences), as NSLocale reads it.
std::string deviceLocale() { return Locale::current()->identifier(); }

std::shared_ptr<const LoadedCollator> load() {
    static std::atomic<uint64_t> loads{0};
    auto loaded = std::make_shared<LoadedCollator>();
    // Counts from 1, also when the same locale is loaded again, so a number is not reused within
    // the process.
    loaded->generation = ++loads;
    loaded->locale = deviceLocale();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open(loaded->locale.c_str(), &status);
    if (U_FAILURE(status) || !c) {
        if (c) ucol_close(c);
        // ICU functions return at once when the status already holds a failure, so it must be
        // cleared before the second attempt.
        status = U_ZERO_ERROR;
        loaded->locale = Collation::defaultLocale;
        c = ucol_open(Collation::defaultLocale, &status);
    }
    // Secondary strength: letters and accents count, letter case does not.
    if (c) ucol_setStrength(c, UCOL_SECONDARY);
    // May be null when the default locale fails too; the users of the collator check for that.
    loaded->collator.reset(c);
    return loaded;
}

std::mutex& collatorMutex() {
    static std::mutex m;
    return m;
}
// The caller must hold collatorMutex while it reads or replaces the pointer.
std::shared_ptr<const LoadedCollator>& current() {
    static auto* c = new std::shared_ptr<const LoadedCollator>; // lives until the process ends
    return *c;
}

// Loads under the lock, so threads arriving together at first use share one load. The copy
// returned keeps the collator alive after a reload.
std::shared_ptr<const LoadedCollator> collator() {
    std::lock_guard lock(collatorMutex());
    if (!current()) current() = load();
    return current();
}

} // namespace

int Collation::compare(std::string_view a, std::string_view b) {
    auto c = collator();
    if (!c->collator) return a < b ? -1 : a == b ? 0 : 1;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(c->collator.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                          static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return a < b ? -1 : a == b ? 0 : 1;
    return r == UCOL_LESS ? -1 : r == UCOL_EQUAL ? 0 : 1;
}

namespace {
// Makes keys with one collator, reusing its buffers from one text to the next.
class KeyMaker {
public:
    explicit KeyMaker(std::shared_ptr<const LoadedCollator> c) : c_(std::move(c)) {}

    // The key the string keeps for this collator, made and kept first when it has none.
    std::string_view keptKey(const String& s) {
        // The head is handed on to keep, which uses it to notice a key added by another thread in
        // the meantime. Keep copies the bytes, so the buffer may be reused at once.
        const CollationKey* head = CollationKeys::newest(s);
        if (head && head->collator() == c_->generation) return head->bytes();
        return CollationKeys::keep(s, c_->generation, head, keyBytes(s.utf8()))->bytes();
    }

    std::string key(std::string_view text) { return std::string(keyBytes(text)); }

private:
    // The key, in this maker's buffer until the next call.
    std::string_view keyBytes(std::string_view text) {
        // The text serves as its own key, in line with compare's byte order without a collator.
        if (!c_->collator) return text;
        // UTF-8 never gives more UTF-16 units than it has bytes: one to three bytes make one unit,
        // four make two. The extra unit leaves room for the terminator.
        units_.resize(text.size() + 1);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(units_.data(), static_cast<int32_t>(units_.size()), &length, text.data(),
                             static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status)) length = 0;
        // A first guess that usually avoids a second round: 4 units get 32 bytes. The buffer only
        // grows, so later texts reuse it.
        if (bytes_.size() < static_cast<size_t>(length) * 4 + 16) bytes_.resize(static_cast<size_t>(length) * 4 + 16);
        for (;;) {
            // Answers the size the key needs even when the buffer is too small; the buffer is then
            // enlarged to that size and the key made again.
            int32_t n = ucol_getSortKey(c_->collator.get(), units_.data(), length, bytes_.data(),
                                        static_cast<int32_t>(bytes_.size()));
            if (n <= 0) return {};
            if (static_cast<size_t>(n) <= bytes_.size()) // without the terminating zero byte
                return {reinterpret_cast<const char*>(bytes_.data()), static_cast<size_t>(n) - 1};
            bytes_.resize(static_cast<size_t>(n));
        }
    }

    std::shared_ptr<const LoadedCollator> c_;
    std::vector<UChar> units_;
    std::vector<uint8_t> bytes_;
};
} // namespace

std::string Collation::sortKey(std::string_view text) { return KeyMaker(collator()).key(text); }

void Collation::withKeptSortKeys(const std::vector<const String*>& strings,
                                 const std::function<void(size_t index, std::string_view key)>& use) {
    KeyMaker maker(collator());
    for (size_t i = 0; i < strings.size(); ++i) use(i, maker.keptKey(*strings[i]));
}

// The views point into blocks the strings own, not into the maker's buffer, so they outlast the
// maker.
std::vector<std::string_view> Collation::keptSortKeys(const std::vector<const String*>& strings) {
    std::vector<std::string_view> keys;
    keys.reserve(strings.size());
    withKeptSortKeys(strings, [&](size_t, std::string_view key) { keys.push_back(key); });
    return keys;
}

std::string Collation::localeIdentifier() { return collator()->locale; }

void Collation::reloadLocale() {
    // Loaded before the lock is taken, so other threads go on with the old collator while ICU
    // opens the new one.
    auto fresh = load();
    std::lock_guard lock(collatorMutex());
    current() = std::move(fresh);
}

int64_t localizedCaseInsensitiveCompare(objc::Object* self, objc::Sel, objc::Id other) {
    auto* a = objc::self<String>(self);
    // Gives null both for none and for an object of another class; either then compares as the
    // empty string.
    auto* b = dynamic_cast<String*>(other.get());
    return Collation::compare(a->utf8(), b ? std::string_view(b->utf8()) : std::string_view());
}

} // namespace ns

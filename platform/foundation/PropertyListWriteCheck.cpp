#include "PropertyListWriteCheck.h"

#include "Array.h"
#include "Data.h"
#include "Date.h"
#include "Dictionary.h"
#include "KeyedArchiverUID.h"
#include "Number.h"
#include "PropertyList.h"
#include "PropertyListGuard.h"
#include "String.h"
#include "Utf8.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace ns {

namespace {

// One pass over the value as the writer will lay it out. It stops at the first fault, and so
// never visits more than maxObjects objects nor goes deeper than maxDepth + 1, however much a
// shared or self-holding collection would expand to.
class ValueWalk {
public:
    std::string error;

    bool visit(const objc::Id& o, int level) {
        if (objc::cast<String>(o)) return count() && text(objc::cast<String>(o)->utf8(), "a string");
        if (scalar(o)) return count();
        auto a = objc::cast<Array>(o);
        auto d = objc::cast<Dictionary>(o);
        if (!a && !d) return true; // of another class: the writer leaves it out
        if (level >= PropertyList::maxDepth)
            return fail("it nests deeper than " + std::to_string(PropertyList::maxDepth) +
                        " levels (a collection that holds itself does)");
        if (!count()) return false;
        if (a) {
            for (const objc::Id& e : a->items())
                if (!visit(e, level + 1)) return false;
            return true;
        }
        // Distinct keys stay distinct unless repairing malformed UTF-8 makes two the same,
        // which takes a byte beyond ASCII.
        const bool repairable = std::any_of(d->entries().begin(), d->entries().end(), [](const auto& entry) {
            return std::any_of(entry.first.begin(), entry.first.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        });
        std::set<std::string> written; // the keys as the file will hold them
        for (const auto& [key, value] : d->entries()) {
            if (!writable(value)) continue; // its key is left out with it
            if (!text(key, "a key") || !count()) return false;
            if (repairable && !written.insert(Utf8::valid(key)).second)
                return fail("two keys of a dictionary are the same text once their malformed UTF-8 is replaced");
            if (!visit(value, level + 1)) return false;
        }
        return true;
    }

private:
    size_t objects_ = 0;

    static bool scalar(const objc::Id& o) {
        return objc::cast<Number>(o) || objc::cast<Data>(o) || objc::cast<Date>(o) || objc::cast<KeyedArchiverUID>(o);
    }
    static bool writable(const objc::Id& o) {
        return objc::cast<String>(o) || scalar(o) || objc::cast<Array>(o) || objc::cast<Dictionary>(o);
    }
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
    bool count() {
        if (++objects_ <= PropertyList::maxObjects) return true;
        return fail("it holds more than " + std::to_string(PropertyList::maxObjects) + " objects");
    }
    bool text(std::string_view s, const char* what) {
        if (s.find('\0') == std::string_view::npos) return true;
        return fail(std::string(what) + " holds a NUL character");
    }
};

} // namespace

std::string PropertyListWriteCheck::checkValue(const objc::Id& value) {
    if (!objc::cast<Array>(value) && !objc::cast<Dictionary>(value) && !objc::cast<String>(value) &&
        !objc::cast<Number>(value) && !objc::cast<Data>(value) && !objc::cast<Date>(value) &&
        !objc::cast<KeyedArchiverUID>(value))
        return value ? "the value is not a property-list object" : "there is no value";
    ValueWalk walk;
    walk.visit(value, 0);
    return walk.error;
}

std::string PropertyListWriteCheck::checkBytes(const std::string& bytes) {
    if (bytes.size() > PropertyList::maxFileSize)
        return "it would take " + std::to_string(bytes.size()) + " bytes, more than the " +
               std::to_string(PropertyList::maxFileSize) + " a reader accepts";
    std::string why;
    if (PropertyListGuard::isBinary(bytes)) {
        why = PropertyListGuard::checkBinary(bytes);
    } else {
        std::string plain; // the writer's XML carries no byte-order mark
        why = PropertyListGuard::prepareXml(bytes, plain);
    }
    if (!why.empty()) return "a reader would refuse it: " + why;
    return {};
}

} // namespace ns

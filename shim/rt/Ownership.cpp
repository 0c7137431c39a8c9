#include "rt/Runtime.h"

namespace rt {

namespace {
// The selector begins with `word` and the word ends there: the next character is not a
// lowercase letter (so "copyItem:" is of the copy family and "copyright" is not).
bool beginsWithWord(const char* name, const char* word) {
    while (*word) {
        if (*name++ != *word++) return false;
    }
    return !(*name >= 'a' && *name <= 'z');
}

const char* withoutUnderscores(const char* name) {
    while (*name == '_') ++name;
    return name;
}
} // namespace

bool ownsResult(const char* selectorName) {
    if (!selectorName) return false;
    const char* s = withoutUnderscores(selectorName);
    return beginsWithWord(s, "alloc") || beginsWithWord(s, "new") || beginsWithWord(s, "copy") ||
           beginsWithWord(s, "mutableCopy") || beginsWithWord(s, "init");
}

bool consumesReceiver(const char* selectorName) {
    return selectorName && beginsWithWord(withoutUnderscores(selectorName), "init");
}

} // namespace rt

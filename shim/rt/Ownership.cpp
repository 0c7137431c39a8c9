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
} // namespace

bool ownsResult(const char* selectorName) {
    if (!selectorName) return false;
    while (*selectorName == '_') ++selectorName;
    return beginsWithWord(selectorName, "alloc") || beginsWithWord(selectorName, "new") ||
           beginsWithWord(selectorName, "copy") || beginsWithWord(selectorName, "mutableCopy");
}

} // namespace rt

#pragma once
// Comparing the host's strings with the library's own texts.
#include "rt/Runtime.h"

namespace corbelle {

// Whether the object is a string equal to the UTF-8 text, as isEqualToString: compares (false
// for none or an object of another kind). Makes an unowned string: callers run inside a pool.
bool isTextEqual(rt::Id object, const char* text);

} // namespace corbelle

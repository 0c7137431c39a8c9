#pragma once
// Internal to the runtime: the one lock that guards class tables and cache rebuilds.
#include <mutex>

namespace objc {
std::recursive_mutex& runtimeLock();
// Keeps a cache that readers may still be walking until the process ends.
void retireCache(const void* cache);
} // namespace objc

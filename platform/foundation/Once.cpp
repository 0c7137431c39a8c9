/*
 * Lets std::call_once run the function and hold back concurrent callers.
 */
#include "Once.h"

namespace ns {

void dispatchOnce(Once& once, const std::function<void()>& fn) { std::call_once(once.flag, fn); }

} // namespace ns

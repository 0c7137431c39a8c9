#pragma once
// The bundle's classes. The bundle's initialiser registers them when the Settings app loads it;
// tests that link the bundle's code call registerClasses themselves. Idempotent, main thread.
namespace corbelleprefs {

void registerClasses();

} // namespace corbelleprefs

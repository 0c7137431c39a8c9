// The library's one initialiser: runs when the loader loads it, before any other code of it.
#include "Startup.h"

__attribute__((constructor)) static void corbelleInitialiser() { corbelle::Startup::run(); }

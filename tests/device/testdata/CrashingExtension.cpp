// An extension that crashes the home screen it is injected into: once the home screen's main run
// loop runs, it raises an exception that nobody catches.
#include "foundation/RunLoop.h"
#include "objc/Exception.h"

namespace {

[[gnu::constructor]] void crashSoon() {
    ns::dispatchAsyncMain([] {
        objc::Exception::raise(objc::NSRangeException, "*** -[__NSArrayM objectAtIndex:]: index 7 beyond bounds [0 .. 2]");
    });
}

} // namespace

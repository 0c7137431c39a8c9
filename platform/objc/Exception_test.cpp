/*
 * Checks how an exception raised inside a registered method travels through sends, a replaced
 * implementation, a noexcept function and a thread. Shelf's take: is the common source: it raises
 * for indexes of 3 and up and returns smaller ones. The uncaught cases are death tests, which
 * match the exit signal and what the process wrote to standard error.
 */
#include "objc/objc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

using namespace objc;

namespace {

class Shelf : public Object {
public:
    // Makes an object it never gets to hand back, then raises: the unwinding must release it.
    int64_t take(int64_t index) {
        Ref<Shelf> scratch = make<Shelf>();
        if (index >= 3)
            Exception::raise(NSRangeException, "index " + std::to_string(index) + " beyond bounds [0 .. 2]");
        return index;
    }
};

// The static local registers the class once, however many tests ask for it.
Class* shelfClass() {
    static Class* c = define<Shelf>("TestShelf", "NSObject").method<&Shelf::take>("take:").cls();
    return c;
}

// Set by the replacement test before any send reaches guardedTake, which forwards to it.
Imp previousTake = nullptr;
int64_t guardedTake(Object* self, Sel s, int64_t index) {
    try {
        return callImp<int64_t>(previousTake, self, s, index);
    } catch (const Exception& e) {
        // The name is compared by content; -2 would show that something other than the range
        // exception arrived.
        return e.name() == NSRangeException ? -1 : -2;
    }
}

TEST(Exception, IsCaughtAcrossSendsWithItsNameAndReasonAndUnwindsTheMethod) {
    // Taken before shelf exists, so shelf accounts for the one extra instance expected below; a
    // leaked scratch would make it two.
    const int64_t before = shelfClass()->liveInstanceCount();
    Ref<Shelf> shelf = make<Shelf>();
    try {
        send<int64_t>(shelf, "take:", int64_t(7));
        FAIL() << "take: 7 returned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "NSRangeException");
        EXPECT_EQ(e.reason(), "index 7 beyond bounds [0 .. 2]");
        EXPECT_FALSE(e.callStack().empty());
    }
    EXPECT_EQ(shelfClass()->liveInstanceCount(), before + 1) << "the method's own object was released on the way out";
    EXPECT_EQ(send<int64_t>(shelf, "take:", int64_t(2)), 2);
}

TEST(Exception, AReplacementCatchesWhatThePreviousImplementationRaises) {
    // TestShelf has to be registered before a subclass can name it as its superclass.
    shelfClass();
    Class* sub = define<Shelf>("TestGuardedShelf", "TestShelf").cls();
    previousTake = Runtime::replaceMethod(sub, sel("take:"), reinterpret_cast<Imp>(&guardedTake),
                                          signatureOf<int64_t, int64_t>());
    Id guarded = sub->createInstance();
    EXPECT_EQ(send<int64_t>(guarded, "take:", int64_t(9)), -1);
    EXPECT_EQ(send<int64_t>(guarded, "take:", int64_t(1)), 1);
}

TEST(Exception, UncaughtItEndsTheProcessWithThePlatformsLineAndCallStack) {
    shelfClass();
    Ref<Shelf> shelf = make<Shelf>();
    // The pattern ends within frame 0, expected to be Exception::raise since the constructor
    // leaves out its own frame.
    const char* ending = "\\*\\*\\* Terminating app due to uncaught exception 'NSRangeException', "
                         "reason: 'index 5 beyond bounds \\[0 \\.\\. 2\\]'\n"
                         "\\*\\*\\* First throw call stack:\n\\(\n\t0   [^\n]*objc::Exception";
    // Leaving a function that promised not to throw (a run-loop task) or a thread is uncaught.
    auto task = [&]() noexcept { send<int64_t>(shelf, "take:", int64_t(5)); };
    // The statement runs in a child process, so the abort does not end the test run.
    EXPECT_EXIT(task(), testing::KilledBySignal(SIGABRT), ending);
    EXPECT_EXIT(std::thread([&] { send<int64_t>(shelf, "take:", int64_t(5)); }).join(),
                testing::KilledBySignal(SIGABRT), ending);
}

[[gnu::noinline]] void burn() { throw std::runtime_error("disk on fire"); }

TEST(Exception, ALanguageExceptionNobodyCaughtIsNamedByItsType) {
    EXPECT_EXIT([]() noexcept { burn(); }(), testing::KilledBySignal(SIGABRT),
                "terminating due to uncaught exception of type std::runtime_error: disk on fire");
}

} // namespace

/*
 * Checks the loader's method replacement on small class trees made for each test: a base, a leaf
 * below it and a twig below that, where only the base starts with methods. Hooks go in through the
 * typed hookMessage, and each Adder adds its own amount, so the sum a send returns tells which
 * implementations ran. Other tests call a slot directly, pass arguments and an exception through
 * it, or ask for hooks that must be refused. Replacements and the installed-hook list last for the
 * whole process, so class names carry a tag for each case.
 */
#include "loader/MethodHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace objc;

namespace {

class Base : public Object {
public:
    int64_t value() const { return 1; }
};
class Leaf : public Base {};
class Twig : public Leaf {};

int64_t classCount(Object*, Sel) { return 10; }

// Returned through memory on x86-64 (more than two registers' worth), as CGRect is.
struct Box {
    double x, y, w, h;
};
// Each argument reaches the result except the Id, and the four integers are summed into h, so
// losing one on the way to the stack or back changes the box.
Box boxOf(Object*, Sel, double x, int64_t y, Id, double w, int64_t a, int64_t b, int64_t c, double h, int64_t d) {
    return {x, static_cast<double>(y), w, h + static_cast<double>(a + b + c + d)};
}
int64_t thrower(Object*, Sel) { throw std::runtime_error("from the superclass"); }

// A replacement that adds Add to whatever the implementation it replaced returns. Each N has its
// own slot, as each hook in a real library has its own process-wide slot.
template <int N, int64_t Add> struct Adder {
    static inline int64_t (*previous)(Object*, Sel) = nullptr;
    // A slot that was never filled counts as 0, so the hooked method would return Add alone, 100
    // instead of 101, and the case would fail.
    static int64_t call(Object* self, Sel cmd) { return Add + (previous ? previous(self, cmd) : 0); }
};

// Fresh classes per case: a replacement is permanent for the life of the process.
struct Classes {
    Class* base;
    Class* leaf;
    Class* twig;
    Id baseObj;
    Id leafObj;
    Id twigObj;
    explicit Classes(const std::string& tag) {
        base = define<Base>("HookBase" + tag, "NSObject")
                   .method<&Base::value>("value")
                   .method("box:y:obj:w:a:b:c:h:d:", &boxOf)
                   .method("fail", &thrower)
                   .classMethod("count", &classCount)
                   .cls();
        // Leaf and twig get no methods of their own, so the base answers for them until a hook
        // adds one.
        leaf = define<Leaf>("HookLeaf" + tag, "HookBase" + tag).cls();
        twig = define<Twig>("HookTwig" + tag, "HookLeaf" + tag).cls();
        // make<T> builds the first class registered for T, so instances come from the classes.
        baseObj = base->createInstance();
        // createInstance takes the factory from the class or its nearest ancestor that has one,
        // then sets the object's class to the one asked, so sends start their lookup there.
        leafObj = leaf->createInstance();
        twigObj = twig->createInstance();
    }
};

struct HookCase {
    const char* name;
    std::function<void(Classes&)> hook;
    // Sends whose results show what runs after the hooks are in place.
    int64_t baseValue, leafValue, twigValue, baseCount, leafCount;
};

TEST(MethodHook, ReplacesAndTheSlotsRunWhatIsInForceBelow) {
    const HookCase cases[] = {
        {"own method", [](Classes& c) { loader::hookMessage(c.base, "value", &Adder<0, 100>::call, &Adder<0, 100>::previous); },
         101, 101, 101, 10, 10},
        {"inherited method: the superclass is untouched",
         [](Classes& c) { loader::hookMessage(c.leaf, "value", &Adder<1, 100>::call, &Adder<1, 100>::previous); },
         1, 101, 101, 10, 10},
        {"class-level method",
         [](Classes& c) { loader::hookMessage(c.base->metaClass(), "count", &Adder<2, 100>::call, &Adder<2, 100>::previous); },
         1, 1, 1, 110, 110},
        {"chained replacement",
         [](Classes& c) {
             // The second slot receives the first replacement, so a send gives 1000 + 100 + 1 =
             // 1101.
             loader::hookMessage(c.base, "value", &Adder<3, 100>::call, &Adder<3, 100>::previous);
             loader::hookMessage(c.base, "value", &Adder<4, 1000>::call, &Adder<4, 1000>::previous);
         },
         1101, 1101, 1101, 10, 10},
        // The leaf's slot calls the superclass's implementation as it is at each call.
        {"inherited, then the superclass's own replaced later",
         [](Classes& c) {
             // The leaf is hooked while the base still returns 1. Its slot looks the base up again
             // at each call, so the leaf gives 100 + (1000 + 1) = 1101, while a slot holding the
             // old implementation would give 101.
             loader::hookMessage(c.leaf, "value", &Adder<5, 100>::call, &Adder<5, 100>::previous);
             loader::hookMessage(c.base, "value", &Adder<6, 1000>::call, &Adder<6, 1000>::previous);
         },
         1001, 1101, 1101, 10, 10},
        {"inherited on two levels, the top replaced last",
         [](Classes& c) {
             // The twig is hooked before the leaf has a method of its own, yet its slot must find
             // the leaf's later one: 10000 + 100 + 1000 + 1 = 11101.
             loader::hookMessage(c.twig, "value", &Adder<7, 10000>::call, &Adder<7, 10000>::previous);
             loader::hookMessage(c.leaf, "value", &Adder<8, 100>::call, &Adder<8, 100>::previous);
             loader::hookMessage(c.base, "value", &Adder<9, 1000>::call, &Adder<9, 1000>::previous);
         },
         1001, 1101, 11101, 10, 10},
        {"inherited class-level method, the superclass's replaced later",
         [](Classes& c) {
             // Class-level methods are inherited through the meta classes in the same way: the
             // leaf gives 100 + 1000 + 10 = 1110 and the base 1010.
             loader::hookMessage(c.leaf->metaClass(), "count", &Adder<10, 100>::call, &Adder<10, 100>::previous);
             loader::hookMessage(c.base->metaClass(), "count", &Adder<11, 1000>::call, &Adder<11, 1000>::previous);
         },
         1, 1, 1, 1010, 1110},
    };
    int n = 0;
    for (const HookCase& hc : cases) {
        SCOPED_TRACE(hc.name);
        // The counter gives each case its own class names, "_0", "_1" and so on, so no hook from
        // an earlier case is in force.
        Classes c("_" + std::to_string(n++));
        // Warm every method cache first, so a stale cache after the hook shows up as a wrong result.
        ASSERT_EQ(send<int64_t>(c.baseObj, "value"), 1);
        ASSERT_EQ(send<int64_t>(c.leafObj, "value"), 1);
        ASSERT_EQ(send<int64_t>(c.twigObj, "value"), 1);
        ASSERT_EQ(send<int64_t>(c.base, "count"), 10);
        ASSERT_EQ(send<int64_t>(c.leaf, "count"), 10);

        hc.hook(c);

        EXPECT_EQ(send<int64_t>(c.baseObj, "value"), hc.baseValue);
        EXPECT_EQ(send<int64_t>(c.leafObj, "value"), hc.leafValue);
        EXPECT_EQ(send<int64_t>(c.twigObj, "value"), hc.twigValue);
        EXPECT_EQ(send<int64_t>(c.base, "count"), hc.baseCount);
        EXPECT_EQ(send<int64_t>(c.leaf, "count"), hc.leafCount);
    }
}

TEST(MethodHook, OwnSlotsHoldTheExactImplementationAndInheritedOnesFollowTheSuperclass) {
    Classes c("_slots");
    int64_t (*inherited)(Object*, Sel) = nullptr;
    // Read before any hook, to be compared later with both the base's method and the first slot
    // filled from it.
    Imp baseImp = Runtime::findMethod(c.base, sel("value"))->imp.load();

    // The slot is a local variable here, so Adder<20, 1>::previous stays null; the checks below
    // call the slot itself instead of sending to the leaf.
    ASSERT_TRUE(loader::hookMessage(c.leaf, "value", &Adder<20, 1>::call, &inherited));
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(Runtime::findMethod(c.base, sel("value"))->imp.load(), baseImp) << "the superclass is untouched";
    EXPECT_EQ(inherited(c.leafObj.get(), sel("value")), 1);

    loader::hookMessage(c.base, "value", &Adder<21, 10>::call, &Adder<21, 10>::previous);
    loader::hookMessage(c.base, "value", &Adder<22, 100>::call, &Adder<22, 100>::previous);
    // The base owns the method, so its slots hold plain implementations that can be compared by
    // address; the leaf's slot holds generated code and can only be judged by its result.
    EXPECT_EQ(reinterpret_cast<Imp>(Adder<21, 10>::previous), baseImp);
    EXPECT_EQ(reinterpret_cast<Imp>(Adder<22, 100>::previous), reinterpret_cast<Imp>(&Adder<21, 10>::call));
    // The same pointer that returned 1 above now runs both base replacements: 100 + 10 + 1.
    EXPECT_EQ(inherited(c.leafObj.get(), sel("value")), 111) << "the later replacements on the superclass";

    // One entry for each installation, in order, so the base's method is listed twice.
    const std::vector<std::string> expected = {"-[HookLeaf_slots value]", "-[HookBase_slots value]", "-[HookBase_slots value]"};
    std::vector<std::string> reported;
    // The list also holds hooks from other tests in the process, so only this test's classes are
    // kept.
    for (const auto& h : loader::installedHooks())
        if (h.className.find("_slots") != std::string::npos) reported.push_back(h.describe());
    EXPECT_EQ(reported, expected);
}

// The inherited slot passes whatever the caller passed: many arguments (some on the stack),
// floating-point ones, a result returned through memory, and an exception thrown below it.
Box (*boxPrevious)(Object*, Sel, double, int64_t, Id, double, int64_t, int64_t, int64_t, double, int64_t) = nullptr;
Box boxReplacement(Object* o, Sel s, double x, int64_t y, Id obj, double w, int64_t a, int64_t b, int64_t c, double h,
                   int64_t d) {
    // Only x is changed afterwards, so y, w and h show what came back through the slot.
    Box r = boxPrevious(o, s, x, y, std::move(obj), w, a, b, c, h, d);
    r.x += 0.5;
    return r;
}
int64_t (*failPrevious)(Object*, Sel) = nullptr;
// The addition is not reached when the slot throws; the exception passes through this function to
// the sender.
int64_t failReplacement(Object* o, Sel s) { return failPrevious(o, s) + 1; }

TEST(MethodHook, AnInheritedSlotPassesArgumentsResultsAndExceptionsUnchanged) {
    Classes c("_args");
    // Both methods belong to the base, so hooking the leaf fills the slots with the super-call
    // code under test.
    loader::hookMessage(c.leaf, "box:y:obj:w:a:b:c:h:d:", &boxReplacement, &boxPrevious);
    loader::hookMessage(c.leaf, "fail", &failReplacement, &failPrevious);
    Box b = send<Box>(c.leafObj, "box:y:obj:w:a:b:c:h:d:", 1.25, int64_t(2), c.baseObj, 3.5, int64_t(4), int64_t(5),
                      int64_t(6), 7.75, int64_t(8));
    EXPECT_DOUBLE_EQ(b.x, 1.75);
    EXPECT_DOUBLE_EQ(b.y, 2);
    EXPECT_DOUBLE_EQ(b.w, 3.5);
    EXPECT_DOUBLE_EQ(b.h, 7.75 + 4 + 5 + 6 + 8);
    // The super-call stub drops its frame before it jumps, so unwinding goes from thrower to
    // failReplacement with no stub frame between them.
    EXPECT_THROW(send<int64_t>(c.leafObj, "fail"), std::runtime_error);
}

TEST(MethodHook, RefusesWhatItCannotInstallAndSaysSo) {
    Classes c("_bad");
    // Starts at a known function, not null, so a refusal that cleared or overwrote the slot would
    // show.
    int64_t (*slot)(Object*, Sel) = &classCount;
    const size_t before = loader::installedHooks().size();
    struct Case {
        const char* name;
        std::function<bool()> hook;
        const char* logged;
    };
    const Case cases[] = {
        {"no class", [&] { return loader::hookMessage(nullptr, "value", &Adder<30, 1>::call, &slot); }, "MS:Warning: nil class argument"},
        {"no replacement",
         [&] { return loader::hookMessage(c.base, "value", static_cast<int64_t (*)(Object*, Sel)>(nullptr), &slot); },
         "MS:Warning: nil imp argument"},
        {"a selector the class neither has nor inherits",
         [&] { return loader::hookMessage(c.leaf, "fresh", &Adder<30, 1>::call, &slot); },
         "MS:Error: message not found [HookLeaf_bad fresh]"},
        {"an instance method asked of the class-level side",
         [&] { return loader::hookMessage(c.base->metaClass(), "value", &Adder<30, 1>::call, &slot); },
         "MS:Error: message not found [HookBase_bad value]"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The refusal text is looked for on stderr, so the capture must start before the hook
        // runs.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(k.hook());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(k.logged), std::string::npos) << log;
        EXPECT_EQ(slot, &classCount) << "the slot is left as it was";
    }
    // A refused hook must not leave its replacement behind as a new method, on the instance side
    // or the class side.
    EXPECT_FALSE(respondsTo(c.leafObj, "fresh"));
    EXPECT_FALSE(respondsTo(c.base, "value"));
    EXPECT_EQ(send<int64_t>(c.baseObj, "value"), 1);
    EXPECT_EQ(loader::installedHooks().size(), before) << "nothing is reported as installed";
}

// Differs from value only in returning bool instead of int64_t.
bool wrongType(Object*, Sel) { return true; }

// hookMessage compares no types itself; it passes the replacement's signature to replaceMethod,
// and the mismatch must end the process with a message naming the class and selector. EXPECT_DEATH
// runs the statement in a child process, so this one goes on.
TEST(MethodHookDeathTest, ReplacementOfAnotherTypeStops) {
    Classes c("_death");
    bool (*slot)(Object*, Sel) = nullptr;
    EXPECT_DEATH(loader::hookMessage(c.base, "value", &wrongType, &slot), "HookBase_death value");
}

} // namespace

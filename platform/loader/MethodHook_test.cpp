#include "loader/MethodHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace objc;

namespace {

class Base : public Object {
public:
    int64_t value() const { return 1; }
};
class Leaf : public Base {};

int64_t classCount(Object*, Sel) { return 10; }

// A replacement that adds Add to whatever the implementation it replaced returns. Each N has its
// own slot, as each hook in a real library has its own process-wide slot.
template <int N, int64_t Add> struct Adder {
    static inline int64_t (*previous)(Object*, Sel) = nullptr;
    static int64_t call(Object* self, Sel cmd) { return Add + (previous ? previous(self, cmd) : 0); }
};

// Fresh classes per case: a replacement is permanent for the life of the process.
struct Classes {
    Class* base;
    Class* leaf;
    Id baseObj;
    Id leafObj;
    explicit Classes(const std::string& tag) {
        base = define<Base>("HookBase" + tag, "NSObject")
                   .method<&Base::value>("value")
                   .classMethod("count", &classCount)
                   .cls();
        leaf = define<Leaf>("HookLeaf" + tag, "HookBase" + tag).cls();
        // make<T> builds the first class registered for T, so instances come from the classes.
        baseObj = base->createInstance();
        leafObj = leaf->createInstance();
    }
};

struct HookCase {
    const char* name;
    std::function<void(Classes&)> hook;
    // Sends whose results show what runs after the hooks are in place.
    int64_t baseValue, leafValue, baseCount, leafCount;
    // What calling the (last) slot gives for the hooked receiver.
    std::function<int64_t(Classes&)> slotResult;
    int64_t expectedSlot;
};

TEST(MethodHook, ReplacesAndHandsBackWhatRanBefore) {
    const HookCase cases[] = {
        {"own method",
         [](Classes& c) { loader::hookMessage(c.base, "value", &Adder<0, 100>::call, &Adder<0, 100>::previous); },
         101, 101, 10, 10,
         [](Classes& c) { return Adder<0, 100>::previous(c.baseObj.get(), sel("value")); }, 1},
        {"inherited method",
         [](Classes& c) { loader::hookMessage(c.leaf, "value", &Adder<1, 100>::call, &Adder<1, 100>::previous); },
         1, 101, 10, 10,
         [](Classes& c) { return Adder<1, 100>::previous(c.leafObj.get(), sel("value")); }, 1},
        {"class-level method",
         [](Classes& c) {
             loader::hookMessage(c.base->metaClass(), "count", &Adder<2, 100>::call, &Adder<2, 100>::previous);
         },
         1, 1, 110, 110,
         [](Classes& c) { return Adder<2, 100>::previous(c.base, sel("count")); }, 10},
        {"chained replacement",
         [](Classes& c) {
             loader::hookMessage(c.base, "value", &Adder<3, 100>::call, &Adder<3, 100>::previous);
             loader::hookMessage(c.base, "value", &Adder<4, 1000>::call, &Adder<4, 1000>::previous);
         },
         1101, 1101, 10, 10,
         [](Classes& c) { return Adder<4, 1000>::previous(c.baseObj.get(), sel("value")); }, 101},
        {"inherited, then the superclass's own",
         [](Classes& c) {
             loader::hookMessage(c.leaf, "value", &Adder<5, 100>::call, &Adder<5, 100>::previous);
             loader::hookMessage(c.base, "value", &Adder<6, 1000>::call, &Adder<6, 1000>::previous);
         },
         // The leaf's slot holds the base implementation that ran when it was hooked.
         1001, 101, 10, 10,
         [](Classes& c) { return Adder<5, 100>::previous(c.leafObj.get(), sel("value")); }, 1},
    };
    int n = 0;
    for (const HookCase& hc : cases) {
        SCOPED_TRACE(hc.name);
        Classes c("_" + std::to_string(n++));
        // Warm every method cache first, so a stale cache after the hook shows up as a wrong result.
        ASSERT_EQ(send<int64_t>(c.baseObj, "value"), 1);
        ASSERT_EQ(send<int64_t>(c.leafObj, "value"), 1);
        ASSERT_EQ(send<int64_t>(c.base, "count"), 10);
        ASSERT_EQ(send<int64_t>(c.leaf, "count"), 10);

        hc.hook(c);

        EXPECT_EQ(send<int64_t>(c.baseObj, "value"), hc.baseValue);
        EXPECT_EQ(send<int64_t>(c.leafObj, "value"), hc.leafValue);
        EXPECT_EQ(send<int64_t>(c.base, "count"), hc.baseCount);
        EXPECT_EQ(send<int64_t>(c.leaf, "count"), hc.leafCount);
        EXPECT_EQ(hc.slotResult(c), hc.expectedSlot);
    }
}

TEST(MethodHook, SlotsHoldTheExactImplementations) {
    Classes c("_slots");
    int64_t (*inherited)(Object*, Sel) = nullptr;
    int64_t (*first)(Object*, Sel) = nullptr;
    int64_t (*second)(Object*, Sel) = nullptr;
    Imp baseImp = Runtime::findMethod(c.base, sel("value"))->imp.load();

    loader::hookMessage(c.leaf, "value", &Adder<10, 1>::call, &inherited);
    EXPECT_EQ(reinterpret_cast<Imp>(inherited), baseImp);
    // The superclass's own method is untouched.
    EXPECT_EQ(Runtime::findMethod(c.base, sel("value"))->imp.load(), baseImp);

    loader::hookMessage(c.base, "value", &Adder<11, 1>::call, &first);
    loader::hookMessage(c.base, "value", &Adder<12, 1>::call, &second);
    EXPECT_EQ(reinterpret_cast<Imp>(first), baseImp);
    EXPECT_EQ(reinterpret_cast<Imp>(second), reinterpret_cast<Imp>(&Adder<11, 1>::call));
}

TEST(MethodHook, BadRequestsDoNoHarm) {
    Classes c("_bad");
    int64_t (*slot)(Object*, Sel) = &classCount;
    // No class: nothing installed, the slot says so.
    EXPECT_FALSE(loader::hookMessage(nullptr, "value", &Adder<20, 1>::call, &slot));
    EXPECT_EQ(slot, nullptr);
    // A selector the class did not answer: the replacement is added and there is nothing before it.
    slot = &classCount;
    EXPECT_TRUE(loader::hookMessage(c.base, "fresh", &Adder<20, 1>::call, &slot)) << "installed, though nothing ran before";
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(respondsTo(c.baseObj, "fresh"));
    EXPECT_FALSE(respondsTo(c.leaf, "fresh")); // an instance method does not reach the class-level side
}

bool wrongType(Object*, Sel) { return true; }

TEST(MethodHookDeathTest, ReplacementOfAnotherTypeStops) {
    Classes c("_death");
    bool (*slot)(Object*, Sel) = nullptr;
    EXPECT_DEATH(loader::hookMessage(c.base, "value", &wrongType, &slot), "HookBase_death value");
}

} // namespace

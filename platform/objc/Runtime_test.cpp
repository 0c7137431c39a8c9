/*
 * Exercises the runtime through its public include: classes are registered from C++ types, then
 * messaged, inspected, counted and patched, and the answers are compared. TestAnimal and TestDog
 * are shared by many tests and registered once by the fixture, so a test that needs them calls
 * fx() first. Tests that need other classes register them under names of their own, because
 * registering a name twice ends the process. Misuse shows up in two ways: an unknown selector
 * raises an exception that can be caught, while mismatched types stop the process and are checked
 * with death tests.
 */
#include "objc/objc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

using namespace objc;

namespace {

class Animal : public Object {
public:
    int64_t legs() const { return 4; }
    int64_t add(int64_t a, int64_t b) { return a + b; }
    Id friendObj;
    int64_t sound = 7;
};
class Dog : public Animal {};

Id animalName(Object*, Sel) { return nullptr; }
int64_t classLevelCount(Object*, Sel) { return 3; }

// TestAnimal is registered before TestDog, which names it as its superclass. TestDog adds no
// methods or ivars, so whatever it answers in these tests beyond the root's own messages is
// inherited.
struct Fixture {
    Class* animal;
    Class* dog;
    Fixture() {
        animal = define<Animal>("TestAnimal", "NSObject")
                     .method<&Animal::legs>("legs")
                     .method<&Animal::add>("add:to:")
                     .method("name", &animalName)
                     .classMethod("count", &classLevelCount)
                     .ivar<Id>("_friend", OBJC_IVAR_OFFSET(Animal, friendObj))
                     .ivar<int64_t>("_sound", OBJC_IVAR_OFFSET(Animal, sound))
                     .cls();
        dog = define<Dog>("TestDog", "TestAnimal").cls();
    }
};
// The function-local static runs the constructor on the first call only, so tests can call this in
// any order without registering the classes a second time.
Fixture& fx() {
    static Fixture f;
    return f;
}

TEST(Runtime, ClassesAreFoundByNameAndRegisteredOnce) {
    EXPECT_EQ(getClass("TestDog"), fx().dog);
    EXPECT_EQ(fx().dog->superclass(), fx().animal);
    EXPECT_EQ(getClass("NoSuchClass"), nullptr);
    EXPECT_DEATH(define<Dog>("TestDog", "TestAnimal"), "already registered");
}

TEST(Runtime, SelectorsAreInterned) {
    // The second name is assembled at run time, so its characters live elsewhere; equal results
    // show that interning goes by content, not by the address of the literal.
    EXPECT_EQ(sel("legs"), sel(std::string("le") + "gs"));
    EXPECT_NE(sel("legs"), sel("Legs"));
}

TEST(Runtime, SendDispatchesOwnAndInheritedMethods) {
    fx();
    Ref<Dog> d = make<Dog>();
    EXPECT_EQ(d->isa(), fx().dog);
    EXPECT_EQ(send<int64_t>(d, "legs"), 4);
    // The literals 2 and 40 are ints, but signatures widen signed integers to int64_t, so the send
    // matches add(int64_t, int64_t).
    EXPECT_EQ(send<int64_t>(d, "add:to:", 2, 40), 42);
    // The receiver is the class itself, so this looks among class methods; count was registered on
    // TestAnimal and is reached through TestDog.
    EXPECT_EQ(send<int64_t>(fx().dog, "count"), 3);
    Id alloced = send<Id>(fx().dog, "new");
    EXPECT_EQ(alloced->isa(), fx().dog);
    // The cast proves that "new" built a real C++ Dog, not just an object whose isa says TestDog.
    EXPECT_TRUE(dynamic_cast<Dog*>(alloced.get()));
}

// Enums travel as int64_t in signatures, so messages carry Walk as 0, Trot as 1 and Gallop as 2.
enum class Gait { Walk, Trot, Gallop };
class Horse : public Object {
public:
    bool isSaddled() const { return saddled_; }
    // Reports whether anything changed; the platform's setter answers nothing.
    bool setSaddled(bool on) { return std::exchange(saddled_, on) != on; }
    Gait gait() const { return gait_; }
    void setGait(Gait g) { gait_ = g; }
    Id rider() const { return rider_; }
    void setRider(Id r) { rider_ = std::move(r); }
    static Ref<Horse> withGait(Gait g) {
        auto h = make<Horse>();
        h->gait_ = g;
        return h;
    }

    Id name; // a property kept in a plain field

private:
    bool saddled_ = false;
    Gait gait_ = Gait::Walk;
    Id rider_;
};

TEST(ClassBuilder, PropertiesAndStaticMembersUseThePlatformsSpelling) {
    // A static local keeps the registration to one per process even if the test body runs again.
    static Class* horse = define<Horse>("TestHorse", "NSObject")
                              .property<&Horse::isSaddled, &Horse::setSaddled>("saddled", "isSaddled")
                              .property<&Horse::gait, &Horse::setGait>("gait")
                              .property<&Horse::rider, &Horse::setRider>("rider")
                              .property<&Horse::name>("name")
                              .classMethod<&Horse::withGait>("horseWithGait:")
                              .cls();
    // The argument is written as int64_t(2), which reaches withGait as Gait::Gallop; the gait
    // getter then hands back 2.
    Id h = send<Id>(horse, "horseWithGait:", int64_t(2));
    ASSERT_TRUE(isKindOf(h, "TestHorse"));
    EXPECT_EQ(send<int64_t>(h, "gait"), 2);
    send<void>(h, "setGait:", int64_t(1));
    EXPECT_EQ(send<int64_t>(h, "gait"), 1);

    send<void>(h, "setSaddled:", true);
    EXPECT_TRUE(send<bool>(h, "isSaddled"));
    // Naming the getter "isSaddled" replaces the default getter name "saddled", while the setter
    // is still derived from the property name: setSaddled:, not setIsSaddled:.
    EXPECT_FALSE(respondsTo(h, "saddled"));
    EXPECT_FALSE(respondsTo(h, "setIsSaddled:"));
    // The C++ setter returns bool, but the property registers it as returning nothing, so a send
    // that asks for a bool has the wrong signature.
    EXPECT_DEATH(send<bool>(h, "setSaddled:", false), "-\\[TestHorse setSaddled:\\]: sent as");

    Id rider = make<Horse>();
    send<void>(h, "setRider:", rider);
    EXPECT_EQ(send<Id>(h, "rider"), rider);
    // The two references are the local variable and rider_; a third would mean the call path kept
    // one of its own.
    EXPECT_EQ(rider->retainCount(), 2) << "the setter keeps one reference, the thunk none";

    Id name = make<Horse>();
    send<void>(h, "setName:", name);
    EXPECT_EQ(send<Id>(h, "name"), name);
    EXPECT_EQ(name->retainCount(), 2) << "the field keeps one reference, the thunk none";
    // Storing none must release the old value, which brings the count from 2 back to the local
    // variable's 1.
    send<void>(h, "setName:", Id());
    EXPECT_EQ(send<Id>(h, "name"), nullptr);
    EXPECT_EQ(name->retainCount(), 1);

    EXPECT_DEATH(extend("NoSuchClass"), "cannot extend NoSuchClass");
}

TEST(Runtime, MessagesToNoneYieldNoneFalseZero) {
    // A typed null pointer is used as the receiver. The result depends only on the requested type,
    // so even a selector that no class defines raises nothing here.
    Object* none = nullptr;
    EXPECT_EQ(send<int64_t>(none, "legs"), 0);
    EXPECT_FALSE(send<bool>(none, "anything"));
    EXPECT_EQ(send<Id>(none, "anything"), nullptr);
    send<void>(none, "anything");
}

TEST(Runtime, RespondsAndKindTests) {
    fx();
    Ref<Dog> d = make<Dog>();
    EXPECT_TRUE(respondsTo(d, "legs"));
    EXPECT_FALSE(respondsTo(d, "wings"));
    EXPECT_TRUE(isKindOf(d, "TestAnimal"));
    EXPECT_TRUE(isKindOf(d, "NSObject"));
    // Kinship is tested upwards only: an animal is not a dog. An unknown class name, as below,
    // answers false instead of failing.
    EXPECT_FALSE(isKindOf(make<Animal>(), "TestDog"));
    EXPECT_FALSE(isKindOf(d, "NoSuchClass"));
    EXPECT_TRUE(send<bool>(d, "isKindOfClass:", fx().animal));
    EXPECT_TRUE(send<bool>(d, "respondsToSelector:", sel("add:to:")));
}

TEST(Runtime, UnrecognizedSelectorsRaiseAndWrongTypesStopTheProcess) {
    fx();
    Ref<Dog> d = make<Dog>();
    // The expected reasons contain the receiver's address, so they are built at run time with the
    // same %p form. The first case is an instance ("-", "instance"), the second a class ("+",
    // "class"): legs exists only as an instance method, so the class does not answer it.
    struct Case {
        std::function<void()> send;
        std::string reason;
    };
    auto address = [](const void* p) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", p);
        return std::string(text);
    };
    for (const Case& c : {Case{[&] { send<Id>(d, "wings"); },
                               "-[TestDog wings]: unrecognized selector sent to instance " + address(d.get())},
                          Case{[&] { send<int64_t>(fx().dog, "legs"); },
                               "+[TestDog legs]: unrecognized selector sent to class " + address(fx().dog)}}) {
        try {
            c.send();
            ADD_FAILURE() << "no exception for " << c.reason;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), NSInvalidArgumentException);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
    // legs returns int64_t, so asking for an Id is a signature mismatch; the next line passes one
    // argument where add:to: takes two.
    EXPECT_DEATH(send<Id>(d, "legs"), "-\\[TestDog legs\\]: sent as .* but the method is");
    EXPECT_DEATH(send<int64_t>(d, "add:to:", 1), "-\\[TestDog add:to:\\]");
}

TEST(Runtime, InstanceVariablesByName) {
    fx();
    Ref<Dog> d = make<Dog>();
    d->friendObj = make<Animal>();
    // The ivar was declared on TestAnimal and is looked up from TestDog, so the search has to
    // include superclasses.
    const Ivar* iv = d->isa()->instanceVariable("_friend");
    ASSERT_NE(iv, nullptr);
    EXPECT_EQ(ivarValue<Id>(d.get(), iv), d->friendObj);
    EXPECT_EQ(ivarValue<int64_t>(d.get(), d->isa()->instanceVariable("_sound")), 7);
    EXPECT_EQ(d->isa()->instanceVariable("_none"), nullptr);
    // _friend was registered as an Id; reading it as int64_t must stop instead of reinterpreting
    // the pointer.
    EXPECT_DEATH(ivarValue<int64_t>(d.get(), iv), "wrong type");
}

TEST(Runtime, ReferenceCounting) {
    fx();
    Ref<Animal> a = make<Animal>();
    EXPECT_EQ(a->retainCount(), 1);
    {
        Id copy = a;
        EXPECT_EQ(a->retainCount(), 2);
    }
    EXPECT_EQ(a->retainCount(), 1);
}

// Answers -1 for a class that is not listed, which keeps "unknown" apart from a known class with 0
// live instances.
int64_t liveCount(const std::string& className) {
    for (const auto& [name, count] : Runtime::liveInstances())
        if (name == className) return count;
    return -1;
}

TEST(Runtime, LiveInstancesAreCountedUnderTheirOwnClass) {
    fx();
    // Counts are taken as baselines and compared by difference, so instances alive elsewhere do
    // not matter. TestDog must be listed even with none alive.
    const int64_t dogs = liveCount("TestDog"), animals = liveCount("TestAnimal");
    ASSERT_GE(dogs, 0);
    {
        // Three ways of making an object are counted alike: make, createInstance and "new". The
        // first two add 2 dogs, the last adds 1 animal.
        Ref<Dog> a = make<Dog>();
        Id b = fx().dog->createInstance();
        Id c = send<Id>(fx().animal, "new");
        EXPECT_EQ(liveCount("TestDog"), dogs + 2);
        EXPECT_EQ(liveCount("TestAnimal"), animals + 1) << "a subclass's instances count under the subclass";
        EXPECT_EQ(fx().dog->liveInstanceCount(), dogs + 2);
    }
    EXPECT_EQ(liveCount("TestDog"), dogs);
    EXPECT_EQ(liveCount("TestAnimal"), animals);
    EXPECT_EQ(liveCount("TestDog.meta"), -1) << "classes only, no meta classes";
}

// A class's own dealloc runs at the last release, may message its object, and ends in the root's,
// which frees it; a class without one is freed at once; a subclass made later inherits it.
int deallocs = 0;
// Runs while the last reference is already gone, so the retain and release around the inner
// message must not start a second dealloc. The inner block drops friendObj before the super call,
// because the root's dealloc frees the object and a later release would touch freed memory.
void countingDealloc(Object* self, Sel) {
    ++deallocs;
    {
        Id friendObj = send<Id>(self, "friendOfDealloc"); // a message's own references to its receiver
        EXPECT_EQ(friendObj.get(), self);
    }
    // Names TestMortal, the class holding this method, rather than the object's own class: for a
    // TestMortalChild, starting above its own class would lead straight back here.
    sendSuper<void>(self, getClass("TestMortal"), "dealloc");
}
Id friendOfDealloc(Object* self, Sel) { return Id(self); }

TEST(Runtime, TheLastReleaseSendsDeallocWhenAClassDefinesOne) {
    fx();
    Class* mortal = define<Animal>("TestMortal", "TestAnimal")
                        .method("dealloc", &countingDealloc)
                        .method("friendOfDealloc", &friendOfDealloc)
                        .cls();
    // Has no dealloc of its own, so its instances must find the one inherited from TestMortal.
    Class* later = defineWithoutInstances("TestMortalChild", "TestMortal").cls();
    const int64_t animals = liveCount("TestAnimal");
    deallocs = 0;
    {
        Id a = mortal->createInstance();
        Id b = later->createInstance();
        Id plain = fx().animal->createInstance();
        EXPECT_EQ(liveCount("TestMortal"), 1);
    }
    // One call each for a and b; plain is a TestAnimal, which has no custom dealloc and adds
    // nothing.
    EXPECT_EQ(deallocs, 2);
    EXPECT_EQ(liveCount("TestMortal"), 0);
    EXPECT_EQ(liveCount("TestMortalChild"), 0);
    EXPECT_EQ(liveCount("TestAnimal"), animals);
}

TEST(Runtime, ConcurrentSendsFillCachesSafely) {
    fx();
    Ref<Dog> d = make<Dog>();
    std::vector<std::thread> threads;
    // Atomic because four threads add to it. The threads capture it and d by reference, so both
    // must outlive the joins below.
    std::atomic<int64_t> total{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) total += send<int64_t>(d, "legs");
        });
    for (auto& t : threads) t.join();
    // Four threads, 2000 sends each, 4 legs per answer: 32000. A lost or misdirected send would
    // change the sum.
    EXPECT_EQ(total.load(), 4 * 2000 * 4);
}

TEST(Runtime, ReplaceMethodHandsBackWhatWouldHaveRun) {
    fx();
    // Static so that the replacement can use it without a capture; only a captureless lambda
    // converts to the plain function pointer that Imp is cast from.
    static Imp previous = nullptr;
    auto replacement = +[](Object* self, Sel s) -> int64_t { return 10 * callImp<int64_t>(previous, self, s); };
    Class* cat = defineWithoutInstances("TestCat", "TestAnimal").cls();
    // TestCat has no legs of its own, so the implementation handed back is the inherited one. It
    // must be stored before the first send, since the replacement calls it: 10 * 4 gives 40.
    previous = Runtime::replaceMethod(cat, sel("legs"), reinterpret_cast<Imp>(replacement), signatureOf<int64_t>());
    ASSERT_NE(previous, nullptr);
    Id c = cat->createInstance();
    EXPECT_EQ(send<int64_t>(c, "legs"), 40);
    EXPECT_EQ(send<int64_t>(make<Dog>(), "legs"), 4) << "the superclass and its other subclasses are untouched";
    // The same function offered under an Id signature disagrees with the registered int64_t result
    // and is refused.
    EXPECT_DEATH(Runtime::replaceMethod(cat, sel("legs"), reinterpret_cast<Imp>(replacement), signatureOf<Id>()),
                 "replacement for -\\[TestCat legs\\]");
}

} // namespace

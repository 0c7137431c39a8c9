// The stand-in's shim: Cocoa's ownership rules bridged to the stand-in's references (counted by
// the stand-in's live instances, so that a leak or an over-release shows), class pairs with
// instance variables, replacements calling the host's implementation, and handlers.
#include "rt/Runtime.h"

#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using rt::Id;
using rt::Sel;
using rt::backend::object;

// A host class of the stand-in: plain objects, made by class-level methods of each family, with
// an instance variable of their own.
struct Thing : objc::Object {
    objc::Id folders;
};
objc::Id makeThing() { return objc::make<Thing>(); }
std::function<void(objc::Id)> keptHandler;
void runHandler(objc::Object*, objc::Sel, std::function<void(objc::Id)> handler) {
    handler(ns::str("from the host"));
    keptHandler = handler; // the host keeps it, as an alert keeps its buttons' handlers
}
void runBlock(objc::Object*, objc::Sel, ui::Block<void(objc::Id)> handler) { handler(ns::str("block")); }
objc::Id label(objc::Object*, objc::Sel) { return ns::str("host"); }
objc::Id newLabel(objc::Object*, objc::Sel) { return ns::str("fresh"); }
objc::Id initWithLabel(objc::Object* o, objc::Sel, objc::Id) { return objc::Id(o); }
// Writes a fresh string into the caller's variable, as a host writes an out-argument.
void fill(objc::Object*, objc::Sel, objc::Id* out) {
    if (out) *out = ns::str(*out ? "replaced" : "filled");
}

objc::Class* hostClass() {
    static objc::Class* cls = [] {
        return objc::define<Thing>("CRBShimHostThing", "NSObject")
            .classMethod<&makeThing>("newThing")
            .classMethod<&makeThing>("thing")
            .classMethod("runHandler:", &runHandler)
            .classMethod("runBlock:", &runBlock)
            .classMethod("fill:", &fill)
            .method("label", &label)
            .method("newLabel", &newLabel)
            .method("initWithLabel:", &initWithLabel)
            .ivar<objc::Id>("_folders", OBJC_IVAR_OFFSET(Thing, folders))
            .cls();
    }();
    return cls;
}
rt::Class host() { return reinterpret_cast<rt::Class>(hostClass()); }
int64_t liveThings() { return hostClass()->liveInstanceCount(); }

TEST(StandinShim, ResultsAreOwnedOnlyByTheirFamily) {
    const int64_t before = liveThings();
    Id owned = rt::send<Id>(host(), rt::sel("newThing"));
    EXPECT_EQ(liveThings(), before + 1);
    rt::release(owned);
    EXPECT_EQ(liveThings(), before);
    {
        rt::AutoreleasePool pool;
        Id borrowed = rt::send<Id>(host(), rt::sel("thing"));
        ASSERT_NE(borrowed, nullptr);
        EXPECT_EQ(liveThings(), before + 1);
        rt::AutoreleasePool inner; // an inner pool keeps what the outer one holds
    }
    EXPECT_EQ(liveThings(), before);
    // An init takes over the reference alloc gave: one reference in all.
    Id made = rt::send<Id, Id>(rt::send<Id>(host(), rt::sel("alloc")), rt::sel("initWithLabel:"), nullptr);
    EXPECT_EQ(object(made)->retainCount(), 1);
    rt::release(made);
    EXPECT_EQ(liveThings(), before);
    // With no pool the platform leaks and says so; so does the stand-in.
    testing::internal::CaptureStderr();
    Id leaked = rt::send<Id>(host(), rt::sel("thing"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("autoreleased with no pool in place"), std::string::npos);
    EXPECT_EQ(liveThings(), before + 1);
    rt::release(leaked);
    EXPECT_EQ(liveThings(), before);
}

TEST(StandinShim, StringsAndKindsCrossAsObjects) {
    rt::AutoreleasePool pool;
    Id s = rt::string("päge 2");
    EXPECT_STREQ(rt::utf8(s), "päge 2");
    EXPECT_TRUE((rt::send<bool, Id>(s, rt::sel("isEqualToString:"), rt::string("päge 2"))));
    EXPECT_TRUE(rt::isKindOf(s, rt::getClass("NSString")));
    EXPECT_STREQ(rt::utf8(rt::send<Id>(host(), rt::sel("thing"))), "");
    EXPECT_STREQ(rt::utf8(nullptr), "");
    EXPECT_EQ(rt::send<Id>(static_cast<Id>(nullptr), rt::sel("length")), nullptr);
    EXPECT_EQ(rt::getClass("SBNoSuchClass"), nullptr);
    EXPECT_STREQ(rt::className(rt::classOf(s)), "NSString");
    // An argument by reference comes back with what the host wrote, unowned.
    Id out = nullptr;
    rt::send<void, Id*>(host(), rt::sel("fill:"), &out);
    EXPECT_STREQ(rt::utf8(out), "filled");
    EXPECT_EQ(object(out)->retainCount(), 1) << "held only by the pool";
    rt::send<void, Id*>(host(), rt::sel("fill:"), &out);
    EXPECT_STREQ(rt::utf8(out), "replaced");
    rt::send<void, Id*>(host(), rt::sel("fill:"), static_cast<Id*>(nullptr));
}

ptrdiff_t countOffset = -1, nameOffset = -1, extraOffset = -1;
void increment(Id self, Sel) { ++rt::ivar<int64_t>(self, countOffset); }
int64_t count(Id self, Sel) { return rt::ivar<int64_t>(self, countOffset); }

TEST(StandinShim, AClassPairKeepsInstanceVariablesApartPerObject) {
    rt::Class cls = rt::allocateClassPair(rt::getClass("NSObject"), "CRBShimStandinCounter");
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(rt::addIvar(cls, "_count", sizeof(int64_t), 3, "q"));
    EXPECT_TRUE(rt::addIvar(cls, "_name", sizeof(Id), 3, "@"));
    EXPECT_FALSE(rt::addIvar(cls, "_count", sizeof(int64_t), 3, "q"));
    EXPECT_TRUE(rt::addMethod<&increment>(cls, rt::sel("increment"), "v@:"));
    EXPECT_TRUE(rt::addMethod<&count>(cls, rt::sel("count"), "q@:"));
    EXPECT_FALSE(rt::addIvar(rt::metaClassOf(cls), "_classLevel", sizeof(Id), 3, "@"));
    rt::registerClassPair(cls);
    // As the platform: a registered class, or a class of the platform's own, takes no more.
    EXPECT_FALSE(rt::addIvar(cls, "_late", sizeof(int64_t), 3, "q"));
    EXPECT_EQ(rt::ivarOffset(cls, "_late"), -1);
    EXPECT_FALSE(rt::addIvar(rt::getClass("NSObject"), "_added", sizeof(Id), 3, "@"));
    EXPECT_EQ(rt::allocateClassPair(rt::getClass("NSObject"), "CRBShimStandinCounter"), nullptr);
    rt::Class sub = rt::allocateClassPair(cls, "CRBShimStandinCounterSub");
    EXPECT_TRUE(rt::addIvar(sub, "_extra", 1, 0, "c"));
    countOffset = rt::ivarOffset(cls, "_count");
    nameOffset = rt::ivarOffset(cls, "_name");
    extraOffset = rt::ivarOffset(sub, "_extra");
    EXPECT_EQ(rt::ivarOffset(sub, "_count"), countOffset); // inherited
    EXPECT_EQ(rt::ivarOffset(cls, "_extra"), -1);
    EXPECT_GE(extraOffset, nameOffset + static_cast<ptrdiff_t>(sizeof(Id)));

    Id a = rt::send<Id>(cls, rt::sel("new"));
    Id b = rt::send<Id>(sub, rt::sel("new"));
    ASSERT_TRUE(a && b);
    rt::send<void>(a, rt::sel("increment"));
    rt::send<void>(a, rt::sel("increment"));
    rt::send<void>(b, rt::sel("increment"));
    EXPECT_EQ(rt::send<int64_t>(a, rt::sel("count")), 2);
    EXPECT_EQ(rt::send<int64_t>(b, rt::sel("count")), 1);
    EXPECT_EQ(rt::ivar<char>(b, extraOffset), 0);
    EXPECT_EQ(rt::ivar<Id>(a, nameOffset), nullptr);
    // A host class's own variable reads by name the same way.
    const ptrdiff_t folders = rt::ivarOffset(host(), "_folders");
    ASSERT_NE(folders, -1);
    objc::Id thing = objc::make<Thing>();
    static_cast<Thing*>(thing.get())->folders = ns::str("folders");
    EXPECT_STREQ(rt::utf8(rt::ivar<Id>(reinterpret_cast<Id>(thing.get()), folders)), "folders");
    EXPECT_EQ(rt::ivarOffset(host(), "_missing"), -1);
    EXPECT_TRUE(rt::ivarHoldsObject(host(), "_folders"));
    EXPECT_TRUE(rt::ivarHoldsObject(cls, "_name"));
    EXPECT_FALSE(rt::ivarHoldsObject(cls, "_count"));
    EXPECT_FALSE(rt::ivarHoldsObject(host(), "_missing"));
    rt::release(a);
    rt::release(b);
}

rt::Imp previousLabel = nullptr, previousNewLabel = nullptr, previousInit = nullptr;
int initReplacements = 0;
Id initReplacement(Id self, Sel cmd, Id label) {
    ++initReplacements;
    return rt::callImp<Id, Id>(previousInit, self, cmd, label); // takes over self, hands back an owned result
}
Id labelReplacement(Id self, Sel cmd) {
    Id before = rt::callImp<Id>(previousLabel, self, cmd);
    return rt::send<Id, Id, Id>(before, rt::sel("stringByReplacingOccurrencesOfString:withString:"), rt::string("host"),
                                rt::string("host+corbelle"));
}
Id newLabelReplacement(Id self, Sel cmd) { return rt::retain(rt::string("made")); } // of the new family: owned

TEST(StandinShim, AReplacementCallsTheHostAndHandsBackWhatTheHostExpects) {
    hostClass();
    ASSERT_TRUE(rt::hookMessage<&labelReplacement>(host(), rt::sel("label"), &previousLabel));
    ASSERT_TRUE(rt::hookMessage<&newLabelReplacement>(host(), rt::sel("newLabel"), &previousNewLabel));
    EXPECT_FALSE(rt::hookMessage<&labelReplacement>(host(), rt::sel("noSuchMethod"), &previousLabel));
    EXPECT_FALSE(rt::hookMessage<&labelReplacement>(nullptr, rt::sel("label"), &previousLabel));

    objc::Id view = objc::make<Thing>();
    objc::Id shown = objc::send<objc::Id>(view, "label");
    EXPECT_EQ(ns::text(shown), "host+corbelle");
    EXPECT_EQ(shown->retainCount(), 1) << "the host's reference is the only one";
    objc::Id made = objc::send<objc::Id>(view, "newLabel");
    EXPECT_EQ(ns::text(made), "made");
    EXPECT_EQ(made->retainCount(), 1);

    // A replaced init, as the host makes its objects: alloc, then init.
    ASSERT_TRUE(rt::hookMessage<&initReplacement>(host(), rt::sel("initWithLabel:"), &previousInit));
    const int64_t before = liveThings();
    {
        objc::Id fresh = objc::send<objc::Id>(hostClass(), "alloc");
        objc::Id row = objc::send<objc::Id>(fresh, "initWithLabel:", ns::str("row"));
        EXPECT_EQ(row, fresh);
        EXPECT_EQ(row->retainCount(), 2) << "the host's two references, nothing more";
    }
    EXPECT_EQ(initReplacements, 1);
    EXPECT_EQ(liveThings(), before);
}

struct HandlerState {
    std::string seen;
    int disposed = 0;
};
void handle(void* context, Id text) { static_cast<HandlerState*>(context)->seen += rt::utf8(text); }
void disposeState(void* context) { ++static_cast<HandlerState*>(context)->disposed; }

TEST(StandinShim, HandlersGoAsTheHostTakesThemAndAreDisposedOnce) {
    HandlerState state;
    auto block = rt::makeBlock<Id>(&handle, &state, &disposeState);
    rt::send<void, rt::Block<void(Id)>>(host(), rt::sel("runHandler:"), block);
    rt::send<void, rt::Block<void(Id)>>(host(), rt::sel("runBlock:"), block);
    EXPECT_EQ(state.seen, "from the hostblock");
    rt::releaseBlock(block);
    EXPECT_EQ(state.disposed, 0) << "the host still holds it";
    keptHandler(ns::str("!"));
    keptHandler = nullptr;
    EXPECT_EQ(state.seen, "from the hostblock!");
    EXPECT_EQ(state.disposed, 1);
}

TEST(StandinShim, OnceAndTheMainQueue) {
    static intptr_t predicate = 0;
    int runs = 0;
    for (int i = 0; i < 3; ++i) rt::dispatchOnce(&predicate, [](void* c) { ++*static_cast<int*>(c); }, &runs);
    EXPECT_EQ(runs, 1);
    int ran = 0;
    rt::dispatchAfterMain(5'000'000, [](void* c) { ++*static_cast<int*>(c); }, &ran);
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return ran == 1; }, std::chrono::seconds(5)));
}

} // namespace

// The phone's shim on a real Objective-C runtime (GNU libobjc with GNUstep Base): messages cast to
// each signature, the deliverables' kind of class pair with an instance variable, a replaced
// method calling the one before it, blocks, and Cocoa's ownership rules under autorelease pools,
// counted by deallocations so that a leak or an over-release shows.
#include "PlatformForTests.h"
#include "rt/Runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" void* _Block_copy(const void*);

namespace {

using rt::Id;
using rt::Sel;

std::string text(Id string) { return rt::utf8(string); }
Id str(const char* s) { return rt::string(s); }
uint64_t retainCount(Id o) { return rt::send<uint64_t>(o, rt::sel("retainCount")); }

// A class as the deliverables make theirs: a pair under NSObject with a counter in an instance
// variable, a class-level maker of each ownership kind, and a dealloc that counts and calls super.
int deallocs = 0;
// Stays -1 until defineCounter has run, so the methods below work only on instances made after
// that.
ptrdiff_t countOffset = -1;
rt::Class counterClass = nullptr;

void increment(Id self, Sel) { ++rt::ivar<int64_t>(self, countOffset); }
int64_t count(Id self, Sel) { return rt::ivar<int64_t>(self, countOffset); }
// The super call names counterClass, not the object's own class. For an instance of a subclass,
// starting from its own class would find this same dealloc again and recurse without end.
void dealloc(Id self, Sel cmd) {
    ++deallocs;
    rt::sendSuper<void>(self, counterClass, cmd);
}
// The single reference from alloc passes through init to the caller, who must release it.
Id newCounter(Id cls, Sel) { return rt::send<Id>(rt::send<Id>(cls, rt::sel("alloc")), rt::sel("init")); }
Id counter(Id cls, Sel s) { return rt::autorelease(newCounter(cls, s)); } // not of the new family
// Takes the class from self, so an instance of a subclass gets a sibling of its own kind.
Id sibling(Id self, Sel) { return counter(rt::asId(rt::classOf(self)), rt::sel("counter")); }

// Class names are unique in the process, so the pair is made once and later calls return it.
// Instance variables have to be added before registration.
rt::Class defineCounter() {
    if (counterClass) return counterClass;
    rt::Class cls = rt::allocateClassPair(rt::getClass("NSObject"), "CRBShimCounter");
    // An alignment of 3 means 2^3 = 8 bytes, which suits both the 64-bit counter and the object
    // pointer.
    EXPECT_TRUE(rt::addIvar(cls, "_count", sizeof(int64_t), 3, "q"));
    EXPECT_TRUE(rt::addIvar(cls, "_label", sizeof(Id), 3, "@"));
    // The encoding lists the result, then self and the selector: "v@:" returns nothing, "q@:" a
    // 64-bit integer and "@@:" an object.
    EXPECT_TRUE(rt::addMethod<&increment>(cls, rt::sel("increment"), "v@:"));
    EXPECT_TRUE(rt::addMethod<&count>(cls, rt::sel("count"), "q@:"));
    EXPECT_TRUE(rt::addMethod<&dealloc>(cls, rt::sel("dealloc"), "v@:"));
    EXPECT_TRUE(rt::addMethod<&sibling>(cls, rt::sel("sibling"), "@@:"));
    // The makers are sent to the class itself, so they must be added to its metaclass.
    rt::Class meta = rt::metaClassOf(cls);
    EXPECT_TRUE(rt::addMethod<&newCounter>(meta, rt::sel("newCounter"), "@@:"));
    EXPECT_TRUE(rt::addMethod<&counter>(meta, rt::sel("counter"), "@@:"));
    rt::registerClassPair(cls);
    EXPECT_FALSE(rt::addIvar(cls, "_late", sizeof(int64_t), 3, "q")); // a registered class takes no more
    EXPECT_FALSE(rt::addIvar(rt::getClass("NSObject"), "_added", sizeof(Id), 3, "@"));
    // Read after registration, when the layout can no longer change, and before any instance
    // exists.
    countOffset = rt::ivarOffset(cls, "_count");
    counterClass = cls;
    return cls;
}

// A family name counts only when no lowercase letter follows it: "newFolder" is owned,
// "newsletter" is not. Leading underscores are skipped, as "_copyItems" shows, and the family must
// come first, so "renew" is out.
TEST(PhoneShim, SelectorFamiliesDecideOwnership) {
    struct Case {
        const char* selector;
        bool owned;
    } cases[] = {{"alloc", true},        {"allocWithZone:", true}, {"new", true},           {"newFolder", true},
                 {"copy", true},         {"copyWithZone:", true},  {"mutableCopy", true},   {"_copyItems", true},
                 {"newsletter", false},  {"copyright", false},     {"init", true},         {"initWithPath:", true},
                 {"initialize", false},         {"objectAtIndex:", false},
                 {"allocated", false},   {"mutableCopying", false}, {"", false},           {"renew", false}};
    for (const Case& c : cases) EXPECT_EQ(rt::ownsResult(c.selector), c.owned) << c.selector;
    // Only init methods take over the reference they are sent to, which is why alloc followed by
    // init leaves one reference and not two.
    EXPECT_TRUE(rt::consumesReceiver("initWithTitle:subtitle:image:"));
    EXPECT_FALSE(rt::consumesReceiver("new"));
    EXPECT_FALSE(rt::consumesReceiver("initialize"));
}

TEST(PhoneShim, MessagesCarryEachSignature) {
    rt::AutoreleasePool pool;
    Id hello = str("héllo");
    EXPECT_EQ(text(hello), "héllo");
    EXPECT_STREQ(rt::utf8(nullptr), "");
    // A number is a live object but no string, so the result is empty text instead of an unknown
    // message.
    EXPECT_STREQ(rt::utf8(rt::send<Id, double>(rt::getClass("NSNumber"), rt::sel("numberWithDouble:"), 1.0)), "");
    EXPECT_EQ(rt::string(nullptr), nullptr);
    // The length counts UTF-16 units, not bytes: "é" takes two bytes in UTF-8 but one unit here,
    // giving 5 and not 6.
    EXPECT_EQ(rt::send<uint64_t>(hello, rt::sel("length")), 5u);
    EXPECT_TRUE(rt::send<bool>(hello, rt::sel("isEqualToString:"), str("héllo")));
    EXPECT_FALSE(rt::send<bool>(hello, rt::sel("isEqualToString:"), str("hello")));
    // A floating-point argument travels differently from an integer or pointer, so the value
    // survives only if the call is cast to the method's real signature.
    Id number = rt::send<Id, double>(rt::getClass("NSNumber"), rt::sel("numberWithDouble:"), 14.5);
    EXPECT_EQ(rt::send<double>(number, rt::sel("doubleValue")), 14.5);
    // The conversion to an integer drops the fraction, so 14.5 gives 14.
    EXPECT_EQ(rt::send<int64_t>(number, rt::sel("longLongValue")), 14);
    // None receives everything and answers none or zero.
    EXPECT_EQ(rt::send<Id>(static_cast<Id>(nullptr), rt::sel("description")), nullptr);
    EXPECT_EQ(rt::send<uint64_t>(static_cast<Id>(nullptr), rt::sel("count")), 0u);
    EXPECT_TRUE(rt::respondsTo(hello, rt::sel("length")));
    EXPECT_FALSE(rt::respondsTo(hello, rt::sel("folderIcon")));
    EXPECT_TRUE(rt::isKindOf(hello, rt::getClass("NSString")));
    EXPECT_FALSE(rt::isKindOf(hello, rt::getClass("NSArray")));
    EXPECT_EQ(rt::getClass("SBIconView"), nullptr);
}

TEST(PhoneShim, AClassPairKeepsItsStateAndOwnershipHolds) {
    rt::Class cls = defineCounter();
    ASSERT_GE(countOffset, 0);
    EXPECT_TRUE(rt::ivarHoldsObject(cls, "_label"));
    EXPECT_FALSE(rt::ivarHoldsObject(cls, "_count"));
    EXPECT_FALSE(rt::ivarHoldsObject(cls, "_missing"));
    EXPECT_EQ(rt::ivarOffset(cls, "_missing"), -1);
    // The counter is shared by the tests, so each one that checks it starts from zero.
    deallocs = 0;
    // Owned: one reference, gone on its release.
    Id owned = rt::send<Id>(cls, rt::sel("newCounter"));
    EXPECT_EQ(retainCount(owned), 1u);
    rt::send<void>(owned, rt::sel("increment"));
    rt::send<void>(owned, rt::sel("increment"));
    EXPECT_EQ(rt::send<int64_t>(owned, rt::sel("count")), 2);
    rt::release(owned);
    EXPECT_EQ(deallocs, 1);
    // Borrowed: alive until its pool goes, then released exactly once.
    {
        rt::AutoreleasePool pool;
        Id borrowed = rt::send<Id>(cls, rt::sel("counter"));
        // Autorelease postpones a release and adds no reference, so the count is still one.
        EXPECT_EQ(retainCount(borrowed), 1u);
        EXPECT_EQ(rt::send<int64_t>(borrowed, rt::sel("count")), 0);
        // Still the one dealloc of the owned object; the borrowed one goes when the pool's scope
        // closes.
        EXPECT_EQ(deallocs, 1);
    }
    EXPECT_EQ(deallocs, 2);
}

// Two class pairs as the settings panes are made: a base under NSObject and a leaf under it, each
// replacing init and dealloc and calling super's, the base holding an object of its own.
std::string chain;
// Each method names the class it was written for in its super call, so a leaf instance climbs from
// leaf to base to NSObject without repeating a level.
rt::Class chainBase = nullptr, chainLeaf = nullptr;
ptrdiff_t heldOffset = -1;
// Super's init runs first and may return another object or none, so the held object is stored in
// what it returned. The reference from "new" belongs to the base until baseDealloc releases it.
Id baseInit(Id self, Sel cmd) {
    Id made = rt::sendSuper<Id>(self, chainBase, cmd);
    if (made) rt::ivar<Id>(made, heldOffset) = rt::send<Id>(rt::getClass("NSObject"), rt::sel("new"));
    chain += "base-init ";
    return made;
}
Id leafInit(Id self, Sel cmd) {
    Id made = rt::sendSuper<Id>(self, chainLeaf, cmd);
    chain += "leaf-init ";
    return made;
}
// The held object is released before super's dealloc, because NSObject's dealloc frees the memory
// that the instance variable lies in.
void baseDealloc(Id self, Sel cmd) {
    chain += "base-dealloc ";
    rt::release(rt::ivar<Id>(self, heldOffset));
    rt::sendSuper<void>(self, chainBase, cmd);
}
void leafDealloc(Id self, Sel cmd) {
    chain += "leaf-dealloc ";
    rt::sendSuper<void>(self, chainLeaf, cmd);
}
// Four doubles test a structure result, and the values all differ so that swapped fields would
// show.
rt::EdgeInsets insets(Id, Sel) { return {91, 1, 34, 2}; }

TEST(PhoneShim, SubclassPairsChainInitAndDeallocThroughSuper) {
    if (!chainBase) {
        chainBase = rt::allocateClassPair(rt::getClass("NSObject"), "CRBShimChainBase");
        ASSERT_TRUE(rt::addIvar(chainBase, "_held", sizeof(Id), 3, "@"));
        rt::addMethod<&baseInit>(chainBase, rt::sel("init"), "@@:");
        rt::addMethod<&baseDealloc>(chainBase, rt::sel("dealloc"), "v@:");
        rt::addMethod<&insets>(chainBase, rt::sel("insets"), "{UIEdgeInsets=dddd}@:");
        rt::registerClassPair(chainBase);
        // Must be set before the first instance is made: baseInit writes through it, and -1 would
        // point outside the object.
        heldOffset = rt::ivarOffset(chainBase, "_held");
        // The base is registered first, so its layout is settled before the leaf is built on it.
        chainLeaf = rt::allocateClassPair(chainBase, "CRBShimChainLeaf");
        rt::addMethod<&leafInit>(chainLeaf, rt::sel("init"), "@@:");
        rt::addMethod<&leafDealloc>(chainLeaf, rt::sel("dealloc"), "v@:");
        rt::registerClassPair(chainLeaf);
    }
    chain.clear();
    Id leaf = rt::send<Id>(rt::send<Id>(chainLeaf, rt::sel("alloc")), rt::sel("init"));
    ASSERT_TRUE(leaf);
    Id held = rt::ivar<Id>(leaf, heldOffset);
    ASSERT_TRUE(held);
    // This extra reference keeps the held object alive past the leaf's dealloc so that it can
    // still be counted: 2 now, 1 once the base lets go, none after the last release.
    rt::retain(held);
    EXPECT_EQ(retainCount(leaf), 1u) << "alloc and init are one reference in all";
    EXPECT_EQ(retainCount(held), 2u);
    const rt::EdgeInsets got = rt::send<rt::EdgeInsets>(leaf, rt::sel("insets"));
    EXPECT_EQ(got.top, 91);
    EXPECT_EQ(got.left, 1);
    EXPECT_EQ(got.bottom, 34);
    EXPECT_EQ(got.right, 2);
    rt::release(leaf);
    // Init notes its step after calling super and dealloc before, so construction reads base to
    // leaf and destruction leaf to base.
    EXPECT_EQ(chain, "base-init leaf-init leaf-dealloc base-dealloc ");
    EXPECT_EQ(retainCount(held), 1u) << "the base's dealloc let go of what it held";
    rt::release(held);
}

// Filled in by hookMessage. While it is null, callImp would return none and the replacement would
// have no result to change.
rt::Imp previousSibling = nullptr;
int replacementCalls = 0;
// A replacement as the library writes them: calls the host's implementation, changes the result,
// hands it back as the host did, unowned.
Id siblingReplacement(Id self, Sel cmd) {
    ++replacementCalls;
    Id result = rt::callImp<Id>(previousSibling, self, cmd);
    rt::send<void>(result, rt::sel("increment"));
    return result;
}

TEST(PhoneShim, AReplacedMethodCallsThePreviousAndKeepsItsResultUnowned) {
    rt::Class base = defineCounter();
    rt::Class sub = rt::allocateClassPair(base, "CRBShimCounterSub");
    rt::registerClassPair(sub);
    // The method is inherited: the replacement goes onto the subclass only.
    ASSERT_TRUE(rt::hookMessage<&siblingReplacement>(sub, rt::sel("sibling"), &previousSibling));
    ASSERT_NE(previousSibling, nullptr);
    // Both refusals return before the loader is called, so previousSibling keeps the
    // implementation stored by the successful hook, which the calls below need.
    EXPECT_FALSE(rt::hookMessage<&siblingReplacement>(sub, rt::sel("noSuchMethod"), &previousSibling));
    EXPECT_FALSE(rt::hookMessage<&siblingReplacement>(nullptr, rt::sel("sibling"), &previousSibling));

    deallocs = 0;
    replacementCalls = 0;
    {
        rt::AutoreleasePool pool;
        Id subject = rt::autorelease(rt::send<Id>(rt::send<Id>(sub, rt::sel("alloc")), rt::sel("init")));
        // The replacement calls the base's method, which makes a sibling with count 0, then
        // increments it to 1.
        Id fromSub = rt::send<Id>(subject, rt::sel("sibling"));
        EXPECT_EQ(rt::send<int64_t>(fromSub, rt::sel("count")), 1);
        Id fromBase = rt::send<Id>(rt::send<Id>(base, rt::sel("counter")), rt::sel("sibling"));
        EXPECT_EQ(rt::send<int64_t>(fromBase, rt::sel("count")), 0); // the superclass is untouched
        EXPECT_EQ(replacementCalls, 1);
        EXPECT_EQ(deallocs, 0);
    }
    EXPECT_EQ(deallocs, 4); // subject, its sibling, the base counter and its sibling: each once
}

// Lives on the test's stack, so the blocks that point to it must be released before the test
// returns.
struct BlockState {
    int calls = 0;
    int64_t sum = 0;
    int disposed = 0;
};
// Adds the integer and the string's length, so that a lost or shifted argument changes the sum: 3
// and "four" give 3 + 4 = 7.
void blockBody(void* context, int64_t a, Id s) {
    auto* state = static_cast<BlockState*>(context);
    ++state->calls;
    state->sum += a + static_cast<int64_t>(rt::send<uint64_t>(s, rt::sel("length")));
}
// Counts and frees nothing, since the state is not on the heap; a second disposal would show as 2.
void blockDispose(void* context) { ++static_cast<BlockState*>(context)->disposed; }

// The platform calls a block through its invoke entry, the block itself first.
struct BlockLayout {
    // The order and sizes must match the platform's block header: a pointer and two ints put the
    // invoke entry at byte 16 on a 64-bit machine.
    void* isa;
    int flags;
    int reserved;
    void (*invoke)(void*, int64_t, Id);
};

TEST(PhoneShim, ABlockRunsItsHandlerAndDisposesOnceWhenTheLastCopyGoes) {
    BlockState state;
    // The caller receives one reference to a heap block. The copies of the context made on the way
    // are gone when makeBlock returns, leaving the one inside that block.
    rt::Block<void(int64_t, Id)> block = rt::makeBlock<int64_t, Id>(&blockBody, &state, &blockDispose);
    ASSERT_NE(block, nullptr);
    {
        rt::AutoreleasePool pool;
        auto* layout = reinterpret_cast<BlockLayout*>(block);
        layout->invoke(block, 3, str("four"));
    }
    EXPECT_EQ(state.calls, 1);
    EXPECT_EQ(state.sum, 7);
    void* kept = _Block_copy(block); // a host keeping the handler
    // The block has two references now, so this release leaves the context alone and the one on
    // kept disposes of it.
    rt::releaseBlock(block);
    EXPECT_EQ(state.disposed, 0);
    rt::releaseBlock(static_cast<rt::Block<void(int64_t, Id)>>(kept));
    EXPECT_EQ(state.disposed, 1);
}

TEST(PhoneShim, ABlockHandedInIsKeptByACopyAndCalledWithItsArguments) {
    BlockState state;
    rt::Block<void(int64_t, Id)> block = rt::makeBlock<int64_t, Id>(&blockBody, &state, &blockDispose);
    rt::Block<void(int64_t, Id)> kept = rt::copyBlock(block);
    rt::releaseBlock(block);
    EXPECT_EQ(state.disposed, 0) << "the copy keeps the context";
    {
        rt::AutoreleasePool pool;
        // The argument types are deduced both from the block and from the values, and must agree
        // exactly; a plain 2 would be an int and would not compile.
        rt::callBlock(kept, int64_t{2}, str("abc"));
        rt::callBlock(static_cast<rt::Block<void(int64_t, Id)>>(nullptr), int64_t{5}, str("none runs nothing"));
    }
    EXPECT_EQ(state.calls, 1);
    // 2 plus the length of "abc" is 5; the call on the null block added nothing.
    EXPECT_EQ(state.sum, 5);
    rt::releaseBlock(kept);
    EXPECT_EQ(state.disposed, 1);
    // The signature is spelled out because a bare nullptr gives nothing to deduce it from.
    EXPECT_EQ(rt::copyBlock<void(int64_t, Id)>(nullptr), nullptr);
}

TEST(PhoneShim, OnceAndTheMainQueue) {
    static intptr_t predicate = 0;
    int runs = 0;
    // The context counts the runs: the first call raises it to 1 and the other two find the
    // predicate done.
    for (int i = 0; i < 3; ++i) rt::dispatchOnce(&predicate, [](void* c) { ++*static_cast<int*>(c); }, &runs);
    EXPECT_EQ(runs, 1);

    int order = 0, later = 0, soon = 0;
    struct Step {
        int* order;
        int* mark;
    } laterStep{&order, &later}, soonStep{&order, &soon};
    // Each step stores its place in the running order, so the marks tell which ran first.
    auto mark = [](void* c) {
        auto* s = static_cast<Step*>(c);
        *s->mark = ++*s->order;
    };
    // Queued first but due 20 milliseconds later, so the other step must overtake it: soon becomes
    // 1 and later 2.
    rt::dispatchAfterMain(20'000'000, mark, &laterStep);
    rt::dispatchAsyncMain(mark, &soonStep);
    // Five seconds is only a limit; draining returns as soon as the queue is empty.
    EXPECT_EQ(phonetest::drainMainQueue(std::chrono::seconds(5)), 2u);
    EXPECT_EQ(soon, 1);
    EXPECT_EQ(later, 2);
}

TEST(PhoneShim, TheLogPrintsAMessageAsItIsAndNotificationsPost) {
    rt::AutoreleasePool pool;
    // NSLog writes to standard error here, so the output is captured there.
    testing::internal::CaptureStderr();
    rt::log(str("100% of icons, %@ kept"));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("100% of icons, %@ kept"), std::string::npos) << logged;
    rt::notifyPost("com.velmaro.corbelle/reload");
    // Posts pile up for the whole process, so only the latest is compared.
    EXPECT_EQ(phonetest::notificationsPosted().back(), "com.velmaro.corbelle/reload");
    // A library that cannot be loaded gives null, which callers can test.
    EXPECT_EQ(rt::openLibrary("/nonexistent/Corbelle.dylib", 1), nullptr);
}

} // namespace

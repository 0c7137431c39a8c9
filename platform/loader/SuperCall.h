#pragma once
// What the method-replacement facility hands back when the replaced method was only inherited:
// a function that, at each call, runs the implementation the superclass gives *then*, so a
// replacement installed on the superclass later is still seen through the subclass's slot.
//
// Each one is a few instructions of machine code made for one (class, selector): they keep every
// argument register and the stack as the caller left them, find the superclass's current
// implementation and jump to it, so one piece of code serves every method type, including
// results returned through memory. The code lives until the process ends. x86-64 only.
#include "objc/objc.h"

namespace loader {

class SuperCall {
public:
    // Code that runs `cls`'s superclass's current implementation of `sel` with the caller's
    // arguments. cls must have a superclass that answers sel. Thread-safe.
    static objc::Imp make(objc::Class* cls, objc::Sel sel);

    // The pair a piece of code serves, read by the code at each call.
    struct Target {
        objc::Class* cls;
        objc::Sel sel;
    };
};

} // namespace loader

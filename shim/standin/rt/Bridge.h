#pragma once
// For code still written against the stand-in's own interfaces (and for tests): the stand-in's
// references and the shim's plain objects are the same objects. Only the stand-in has this header,
// so nothing that includes it can be built for the phone.
#include "rt/Runtime.h"

namespace rt::standin {

// A reference of the caller's own to a shim object (none for none).
inline objc::Id reference(Id object) { return objc::Id(backend::object(object)); }
// The shim's view of a referenced object, borrowed: valid while the reference lives.
inline Id borrowed(const objc::Id& object) { return backend::shimId(object.get()); }
// An owned shim object taken over as a reference.
inline objc::Id adopted(Id owned) { return objc::Id::adopt(backend::object(owned)); }
// The reference handed over: the shim's caller owns it.
inline Id owned(objc::Id object) { return backend::shimId(object.leak()); }
inline Class shimClass(objc::Class* cls) { return reinterpret_cast<Class>(cls); }

} // namespace rt::standin

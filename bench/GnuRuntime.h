#pragma once
// The GNU Objective-C runtime (Debian's gobjc/libobjc) set up for side-by-side benchmarks.
// Everything is handed over as opaque pointers so C++ never includes the GNU headers; a
// message is sent the way GNU-compiled code sends it: objc_msg_lookup, then a call.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef long (*GnuValueImp)(void* receiver, void* selector);

#ifndef __OBJC__
// GNU's own look-up entry point, exported by libobjc (declared opaquely for C++).
GnuValueImp objc_msg_lookup(void* receiver, void* selector);
#endif

// An instance of a class whose -value returns 42, and the interned selector "value".
void* gnuValueObject(void);
void* gnuValueSelector(void);

// Registers `count` fresh classes. With ownMethod each class has its own -value; otherwise
// each inherits -value from one shared base. Every class has been messaged once, so its
// dispatch table is installed. Writes the classes into `classes`.
void gnuMakeClasses(int count, int ownMethod, void** classes);

// Replaces -value of the class with another implementation (class_replaceMethod).
void gnuReplaceValue(void* cls);

// Number of classes the GNU runtime has registered.
int gnuClassCount(void);

#ifdef __cplusplus
}
#endif

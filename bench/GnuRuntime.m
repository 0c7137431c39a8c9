#include "GnuRuntime.h"

#include <objc/message.h>
#include <objc/runtime.h>
#include <stdio.h>
#include <stdlib.h>

__attribute__((objc_root_class))
@interface GBRoot {
    Class isa;
}
+ (id)alloc;
+ (void)initialize;
- (long)value;
@end

@implementation GBRoot
+ (id)alloc { return class_createInstance(self, 0); }
+ (void)initialize {}
- (long)value { return 42; }
@end

static long replacementValue(id self, SEL cmd) { (void)self; (void)cmd; return 43; }
static long ownValue(id self, SEL cmd) { (void)self; (void)cmd; return 41; }

void* gnuValueObject(void) { return [GBRoot alloc]; }
void* gnuValueSelector(void) { return (void*)@selector(value); }

void gnuMakeClasses(int count, int ownMethod, void** classes) {
    static int serial = 0;
    Class root = objc_getClass("GBRoot");
    for (int i = 0; i < count; ++i) {
        char name[64];
        snprintf(name, sizeof name, "GBFresh%d", serial++);
        Class cls = objc_allocateClassPair(root, name, 0);
        if (ownMethod) class_addMethod(cls, @selector(value), (IMP)(void (*)(void))ownValue, "l@:");
        objc_registerClassPair(cls);
        id instance = class_createInstance(cls, 0);
        // One message installs the class's dispatch table, as a class in use has.
        IMP imp = objc_msg_lookup(instance, @selector(value));
        ((long (*)(id, SEL))(void (*)(void))imp)(instance, @selector(value));
        classes[i] = (void*)cls;
    }
}

void gnuReplaceValue(void* cls) {
    class_replaceMethod((Class)cls, @selector(value), (IMP)(void (*)(void))replacementValue, "l@:");
}

int gnuClassCount(void) { return objc_getClassList(NULL, 0); }

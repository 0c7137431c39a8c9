#include "SuperCall.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#if !defined(__x86_64__)
#error "the loader's super-call code is written for x86-64"
#endif

extern "C" {
// Finds the implementation to jump to. Called from the shared stub below with the code's target.
[[gnu::visibility("hidden")]] objc::Imp loader_superCallResolve(const loader::SuperCall::Target* target);
// Saves the argument registers, asks loader_superCallResolve with %r11, restores them and jumps.
[[gnu::visibility("hidden")]] void loader_superCallStub();
}

// On entry %rsp is 8 below a 16-byte boundary (the caller's call pushed the return address and
// the per-target code only jumped here). %rax carries the vector-register count of a variadic
// call and %r10 is free in the calling convention; both are kept or unused.
asm(R"(
    .text
    .p2align 4
    .globl loader_superCallStub
    .hidden loader_superCallStub
    .type loader_superCallStub, @function
loader_superCallStub:
    .cfi_startproc
    endbr64
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $208, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movaps %xmm0, 64(%rsp)
    movaps %xmm1, 80(%rsp)
    movaps %xmm2, 96(%rsp)
    movaps %xmm3, 112(%rsp)
    movaps %xmm4, 128(%rsp)
    movaps %xmm5, 144(%rsp)
    movaps %xmm6, 160(%rsp)
    movaps %xmm7, 176(%rsp)
    movq %r11, %rdi
    call loader_superCallResolve
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movaps 64(%rsp), %xmm0
    movaps 80(%rsp), %xmm1
    movaps 96(%rsp), %xmm2
    movaps 112(%rsp), %xmm3
    movaps 128(%rsp), %xmm4
    movaps 144(%rsp), %xmm5
    movaps 160(%rsp), %xmm6
    movaps 176(%rsp), %xmm7
    leave
    .cfi_def_cfa %rsp, 8
    jmpq *%r11
    .cfi_endproc
    .size loader_superCallStub, .-loader_superCallStub
)");

objc::Imp loader_superCallResolve(const loader::SuperCall::Target* target) {
    objc::Class* super = target->cls->superclass();
    const objc::Method* m = objc::Runtime::findMethod(super, target->sel);
    // Methods are never removed, and the code is only made for a method the superclass answered.
    if (!m)
        objc::Runtime::fatal("the superclass of " + target->cls->name() + " no longer answers " + target->sel->name);
    return m->imp.load(std::memory_order_acquire);
}

namespace loader {

namespace {

// One piece of code and its target: the code reads the target through the executable view.
struct alignas(64) Slot {
    unsigned char code[48];
    SuperCall::Target target;
};

// Code is written through one view of a memory file and run through another, so no page is
// ever writable and executable at once.
class CodeArena {
public:
    Slot* allocate(unsigned char** writable) {
        if (next_ == end_) grow();
        Slot* slot = next_++;
        *writable = reinterpret_cast<unsigned char*>(slot) + offset_;
        return slot;
    }

private:
    static constexpr size_t chunkBytes = 64 * 1024;

    void grow() {
        int fd = ::memfd_create("loader-super-calls", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, chunkBytes) != 0)
            objc::Runtime::fatal(std::string("loader: cannot make code for inherited methods: ") + std::strerror(errno));
        void* rw = ::mmap(nullptr, chunkBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        void* rx = ::mmap(nullptr, chunkBytes, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0);
        ::close(fd);
        if (rw == MAP_FAILED || rx == MAP_FAILED)
            objc::Runtime::fatal(std::string("loader: cannot map code for inherited methods: ") + std::strerror(errno));
        next_ = static_cast<Slot*>(rx);
        end_ = next_ + chunkBytes / sizeof(Slot);
        offset_ = static_cast<unsigned char*>(rw) - static_cast<unsigned char*>(rx);
    }

    Slot* next_ = nullptr;
    Slot* end_ = nullptr;
    ptrdiff_t offset_ = 0; // writable view minus executable view
};

std::mutex& arenaLock() {
    static auto* m = new std::mutex;
    return *m;
}
CodeArena& arena() {
    static auto* a = new CodeArena; // code lives as long as the slots that hold it
    return *a;
}

void put(unsigned char*& p, std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes) *p++ = b;
}
void put64(unsigned char*& p, const void* value) {
    const auto v = reinterpret_cast<uintptr_t>(value);
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
}

} // namespace

objc::Imp SuperCall::make(objc::Class* cls, objc::Sel sel) {
    std::lock_guard guard(arenaLock());
    unsigned char* w = nullptr;
    Slot* slot = arena().allocate(&w);
    auto* writableSlot = reinterpret_cast<Slot*>(w);
    writableSlot->target = Target{cls, sel};
    unsigned char* p = writableSlot->code;
    put(p, {0xf3, 0x0f, 0x1e, 0xfa}); // endbr64
    put(p, {0x49, 0xbb});             // movabs $target, %r11
    put64(p, &slot->target);
    put(p, {0x49, 0xba});             // movabs $stub, %r10
    put64(p, reinterpret_cast<const void*>(&loader_superCallStub));
    put(p, {0x41, 0xff, 0xe2});       // jmp *%r10
    while (p < writableSlot->code + sizeof writableSlot->code) *p++ = 0xcc; // int3
    return reinterpret_cast<objc::Imp>(reinterpret_cast<void*>(slot->code));
}

} // namespace loader

#include "SuperCall.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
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
// the per-target code only jumped here) and %r11, free in the calling convention, holds the
// target. %rax, the vector-register count of a variadic call, is kept with the arguments.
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

// The memory of 1,024 pieces of code: their code first, made all at once and then only
// executable, and their targets after it, in memory that is only writable. Piece i at code + 16i
// finds its target at data + 16i and the shared stub's address after the last target, so its
// instructions address both relative to themselves and the code never needs to be written again.
class CodeArena {
public:
    objc::Imp make(const SuperCall::Target& target) {
        if (next_ == count) grow();
        data_->targets[next_] = target;
        return reinterpret_cast<objc::Imp>(reinterpret_cast<void*>(code_ + stride * next_++));
    }

private:
    static constexpr size_t count = 1024;
    static constexpr size_t stride = 16;
    struct Data {
        SuperCall::Target targets[count];
        const void* stub;
    };
    static_assert(sizeof(SuperCall::Target) == stride);
    static constexpr size_t codeBytes = count * stride;

    static void put(unsigned char*& p, std::initializer_list<unsigned char> bytes) {
        for (unsigned char b : bytes) *p++ = b;
    }
    static void putOffset(unsigned char*& p, const void* to) {
        // Relative to the end of the instruction, which the 4 bytes end.
        const auto offset = static_cast<int32_t>(static_cast<const unsigned char*>(to) - (p + 4));
        std::memcpy(p, &offset, sizeof offset);
        p += sizeof offset;
    }

    void grow() {
        void* memory = ::mmap(nullptr, codeBytes + sizeof(Data), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            objc::Runtime::fatal(std::string("loader: cannot map code for inherited methods: ") + std::strerror(errno));
        auto* code = static_cast<unsigned char*>(memory);
        auto* data = reinterpret_cast<Data*>(code + codeBytes);
        data->stub = reinterpret_cast<const void*>(&loader_superCallStub);
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = code + stride * i;
            put(p, {0x4c, 0x8d, 0x1d}); // lea target(%rip), %r11
            putOffset(p, &data->targets[i]);
            put(p, {0xff, 0x25});       // jmp *stub(%rip)
            putOffset(p, &data->stub);
            while (p < code + stride * (i + 1)) *p++ = 0xcc; // int3
        }
        if (::mprotect(code, codeBytes, PROT_READ | PROT_EXEC) != 0)
            objc::Runtime::fatal(std::string("loader: cannot make code for inherited methods: ") + std::strerror(errno));
        code_ = code;
        data_ = data;
        next_ = 0;
    }

    unsigned char* code_ = nullptr;
    Data* data_ = nullptr;
    size_t next_ = count;
};

std::mutex& arenaLock() {
    static auto* m = new std::mutex;
    return *m;
}
CodeArena& arena() {
    static auto* a = new CodeArena; // code lives as long as the slots that hold it
    return *a;
}

} // namespace

objc::Imp SuperCall::make(objc::Class* cls, objc::Sel sel) {
    std::lock_guard guard(arenaLock());
    return arena().make(Target{cls, sel});
}

} // namespace loader

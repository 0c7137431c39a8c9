/*
 * Each BlockContext copied from another points to the same heap record, which holds the context,
 * its dispose function and a count. The destructor that brings the count to zero disposes of the
 * context, then frees the record.
 */
#include "rt/Runtime.h"

extern "C" {
void* malloc(size_t size);
void free(void* p);
}

namespace rt::backend {

// Plain memory from the C library: the phone's binaries import no C++ allocator.
struct BlockContext::Shared {
    void* context;
    void (*dispose)(void*);
    long copies;
};

BlockContext::BlockContext(void* context, void (*dispose)(void*))
    : shared_(static_cast<Shared*>(malloc(sizeof(Shared)))), context_(context) {
    if (!shared_) return;
    shared_->context = context;
    shared_->dispose = dispose;
    shared_->copies = 1;
}

BlockContext::BlockContext(const BlockContext& other) : shared_(other.shared_), context_(other.context_) {
    if (shared_) __atomic_add_fetch(&shared_->copies, 1, __ATOMIC_RELAXED);
}

BlockContext::~BlockContext() {
    // Acquire-release ordering makes the other copies' earlier writes visible to the thread that
    // disposes.
    if (!shared_ || __atomic_sub_fetch(&shared_->copies, 1, __ATOMIC_ACQ_REL) != 0) return;
    if (shared_->dispose) shared_->dispose(shared_->context);
    free(shared_);
}

void* BlockContext::context() const { return context_; }

} // namespace rt::backend

/*
 * Runs the animations block at once on the caller's stack and queues the completion for the main
 * queue, keeping only two process-wide figures.
 */
#include "Animation.h"

#include "foundation/RunLoop.h"

#include <atomic>

namespace ui {

namespace {
std::atomic<uint64_t> animations{0};
std::atomic<double> last{0};
} // namespace

void Animation::animate(double duration, const Completion& block, Completion completion) {
    // Counted before the block runs, so a block that reads count() finds its own animation
    // included.
    animations.fetch_add(1, std::memory_order_relaxed);
    last.store(duration, std::memory_order_relaxed);
    if (block) block();
    if (completion) ns::dispatchAsyncMain([c = std::move(completion)] { c(); });
}

uint64_t Animation::count() { return animations.load(std::memory_order_relaxed); }
double Animation::lastDuration() { return last.load(std::memory_order_relaxed); }

} // namespace ui

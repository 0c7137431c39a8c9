/*
 * make() hands out an Answer through a base pointer, so value() called on it gives 42, not the
 * base's 0.
 */
#include "VirtualTarget.h"

namespace bench {

namespace {
class Answer final : public VirtualTarget {
public:
    int64_t value() const override { return 42; }
};
} // namespace

VirtualTarget::~VirtualTarget() = default;
int64_t VirtualTarget::value() const { return 0; }
std::unique_ptr<VirtualTarget> VirtualTarget::make() { return std::make_unique<Answer>(); }

} // namespace bench

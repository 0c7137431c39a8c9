#pragma once
// UIView's class-level animateWithDuration:animations: (and :completion:). Nothing is drawn, so
// the changes the animations block makes are applied at once, as their end state; the
// completion, if any, runs as a main-queue task afterwards, as after the platform's animation.
// Drivers and tests read how many animations ran and the last one's duration.
#include "Constants.h"

namespace ui {

class Animation {
public:
    static void animate(double duration, const Completion& animations, Completion completion = {});
    static uint64_t count();
    static double lastDuration();
};

} // namespace ui

#include "HookSlots.h"

namespace corbelle {

HookSlots& hookSlots() {
    static HookSlots slots; // constant-initialised: nothing runs before the loader writes it
    return slots;
}

} // namespace corbelle

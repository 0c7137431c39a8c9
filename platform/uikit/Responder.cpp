/*
 * Registers the responder class with the object runtime, directly under NSObject.
 */
#include "Responder.h"

namespace ui {

void Responder::registerClass() { objc::define<Responder>("UIResponder", "NSObject"); }

} // namespace ui

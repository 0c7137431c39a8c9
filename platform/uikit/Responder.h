#pragma once
// UIResponder: the root of everything that takes part in the responder chain (views, view
// controllers, the application). It holds nothing itself here.
#include "objc/objc.h"

namespace ui {

using objc::Id;
using objc::Ref;

class Responder : public objc::Object {
public:
    static void registerClass();
};

} // namespace ui

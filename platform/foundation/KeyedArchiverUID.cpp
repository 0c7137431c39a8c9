#include "KeyedArchiverUID.h"

namespace ns {

std::string KeyedArchiverUID::description() const {
    return "<CFKeyedArchiverUID>{value = " + std::to_string(value_) + "}";
}

bool KeyedArchiverUID::isEqual(const Object* other) const {
    auto* u = dynamic_cast<const KeyedArchiverUID*>(other);
    return u && u->value_ == value_;
}

Ref<KeyedArchiverUID> keyedArchiverUID(uint64_t value) { return objc::make<KeyedArchiverUID>(value); }

void KeyedArchiverUID::registerClass() {
    objc::define<KeyedArchiverUID>("__NSCFKeyedArchiverUID", "NSObject")
        .method("value", +[](objc::Object* o, objc::Sel) -> uint64_t { return objc::self<KeyedArchiverUID>(o)->value(); });
}

} // namespace ns

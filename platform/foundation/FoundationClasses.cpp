// Registers the Foundation classes with the runtime under the platform's names, so kind tests,
// class look-ups and messages work on them as on the platform. Each class registers its own
// selectors in its own file; this one calls them, superclasses first, so the order does not
// depend on how the linker orders static initialisers.
#include "Array.h"
#include "ArraySorting.h"
#include "Bundle.h"
#include "CharacterSet.h"
#include "Data.h"
#include "Date.h"
#include "Dictionary.h"
#include "FileManager.h"
#include "KeyedArchiverUID.h"
#include "Locale.h"
#include "Number.h"
#include "NumberFormatter.h"
#include "ProcessInfo.h"
#include "Set.h"
#include "String.h"
#include "Task.h"

namespace ns {

namespace {
// NSObject is the runtime's; Foundation gives it the description every object answers.
Id description(objc::Object* o, objc::Sel) { return str(o->description()); }

[[maybe_unused]] const bool registered = [] {
    objc::extend("NSObject").method("description", &description);
    String::registerClass();
    Number::registerClass();
    Array::registerClass();
    MutableArray::registerClass();
    Dictionary::registerClass();
    MutableDictionary::registerClass();
    Set::registerClass();
    MutableSet::registerClass();
    ArraySorting::registerMethods();
    CharacterSet::registerClass();
    Data::registerClass();
    Date::registerClass();
    KeyedArchiverUID::registerClass();
    Bundle::registerClass();
    FileManager::registerClass();
    Locale::registerClass();
    NumberFormatter::registerClass();
    ProcessInfo::registerClass();
    Task::registerClass();
    return true;
}();
} // namespace

} // namespace ns

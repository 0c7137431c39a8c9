/*
 * Interns method signatures by mangled type name and prepares their readable text for messages.
 */
#include "Signature.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace objc {

std::string demangled(const char* mangled) {
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string text = status == 0 && out ? out : mangled;
    std::free(out);
    return text;
}

SigId internSignature(const char* mangled) {
    static std::mutex lock;
    static auto* table = new std::unordered_map<std::string, Signature*>; // lives past static destructors
    std::lock_guard guard(lock);
    auto it = table->find(mangled);
    if (it != table->end()) return it->second;
    auto* s = new Signature{demangled(mangled)};
    // Only the readable text is shortened; the table key stays the mangled name.
    const std::string ref = "objc::Ref<objc::Object>";
    // Searching on from p is enough, since the inserted "Id" cannot contain the longer text again.
    for (size_t p = s->text.find(ref); p != std::string::npos; p = s->text.find(ref, p))
        s->text.replace(p, ref.size(), "Id");
    table->emplace(mangled, s);
    return s;
}

} // namespace objc

/*
 * Runs one defaults command against the preference domains of a device. run takes the device root
 * from the environment, checks the arguments and hands them to read, write or remove, which look
 * the domain up through domainFor. These helpers report trouble by throwing Failure, which run
 * turns into one line on standard error and an exit status. Changes are made in the process's view
 * of the domain and reach the file when synchronize succeeds, so a command that changes something
 * ends with that call.
 */
#include "DefaultsTool.h"

#include "MessageText.h"

#include "cfprefs/AppDomain.h"
#include "foundation/Array.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/String.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <strings.h>

namespace sim {

using nlohmann::json;

namespace {

// Carries the exit status along with the message: 1 unless told otherwise, 2 where the command
// line itself is malformed.
struct Failure : std::runtime_error {
    int status;
    explicit Failure(const std::string& what, int s = 1) : std::runtime_error(what), status(s) {}
};

const char* const usage = "usage: defaults read|write|delete <domain> [<key> [-bool B | -string S | -int N]]";

std::string quoted(const std::string& text) { return MessageText::quoted(text); }

// The name is checked before the lookup, so a bad name gets a message that says which names are
// allowed. A valid name can still fail to open, and that ends here too, so callers hold a domain
// they need not test.
cfprefs::AppDomain& domainFor(const std::string& appId) {
    if (!cfprefs::AppDomain::isValidAppId(appId))
        throw Failure("invalid domain name " + quoted(appId) + ": a domain is a file name of letters, digits, '.', '_' "
                      "and '-', without \"..\"");
    cfprefs::AppDomain* domain = cfprefs::AppDomain::forAppId(appId);
    if (!domain) throw Failure("cannot open the domain " + quoted(appId));
    return *domain;
}

// The domain as the file holds it now; the process's view keeps no list of its keys.
objc::Ref<ns::Dictionary> contents(const cfprefs::AppDomain& domain, bool mustExist) {
    auto snapshot = domain.file().read();
    // Unreadable is told apart from Absent, so a damaged file is not reported as a domain that
    // does not exist.
    if (snapshot.state == cfprefs::DomainFile::State::Unreadable)
        throw Failure("the domain " + quoted(domain.appId()) + " is unreadable: " + snapshot.error);
    if (mustExist && snapshot.state == cfprefs::DomainFile::State::Absent)
        throw Failure("the domain " + quoted(domain.appId()) + " does not exist");
    return snapshot.values;
}

void synchronize(cfprefs::AppDomain& domain) {
    std::string why;
    if (!domain.synchronize(&why)) throw Failure("cannot write the domain " + quoted(domain.appId()) + ": " + why);
}

// Strings stored in a domain may hold bytes that are not UTF-8, on which dump would throw by
// default; the replace handler prints a replacement character for them.
std::string dump(const json& j) { return j.dump(2, ' ', false, json::error_handler_t::replace); }

int read(const std::vector<std::string>& a) {
    if (a.size() < 2 || a.size() > 3) throw Failure(usage, 2);
    cfprefs::AppDomain& domain = domainFor(a[1]);
    // Needed for a single key too, although its values are then unused: a missing or unreadable
    // domain fails here with its own message instead of as a missing key.
    auto values = contents(domain, true);
    if (a.size() == 2) {
        std::cout << dump(DefaultsTool::toJson(values)) << "\n";
        return 0;
    }
    objc::Id value = domain.value(a[2]);
    if (!value) throw Failure("the domain " + quoted(a[1]) + " has no key " + quoted(a[2]));
    std::cout << dump(DefaultsTool::toJson(value)) << "\n";
    return 0;
}

int write(const std::vector<std::string>& a) {
    objc::Id value;
    try {
        // The value is parsed before the domain is opened, so a malformed one touches nothing.
        // Without a type flag it is a string: "write d k 5" stores the text "5", "write d k -int
        // 5" the number.
        if (a.size() == 4) value = DefaultsTool::parseValue("-string", a[3]);
        else if (a.size() == 5) value = DefaultsTool::parseValue(a[3], a[4]);
        else throw Failure(usage, 2);
    } catch (const std::invalid_argument& e) {
        // Failure is a runtime_error, not an invalid_argument, so the usage error above passes
        // this handler by; only parseValue's complaints are turned into status 2 here.
        throw Failure(e.what(), 2);
    }
    cfprefs::AppDomain& domain = domainFor(a[1]);
    domain.setValue(a[2], value);
    synchronize(domain);
    return 0;
}

int remove(const std::vector<std::string>& a) {
    if (a.size() < 2 || a.size() > 3) throw Failure(usage, 2);
    cfprefs::AppDomain& domain = domainFor(a[1]);
    auto values = contents(domain, true);
    if (a.size() == 3) {
        if (!values->objectForKey(a[2])) throw Failure("the domain " + quoted(a[1]) + " has no key " + quoted(a[2]));
        domain.setValue(a[2], objc::Id());
    } else {
        // A null value removes a key. The file's own entries are walked, and a domain without
        // entries goes straight to synchronize.
        for (const auto& [key, v] : values->entries()) domain.setValue(key, objc::Id());
    }
    synchronize(domain);
    return 0;
}

} // namespace

// Tries the known kinds in turn and recurses into containers. Numbers go by their stored kind, so
// a boolean prints as true and not as 1. A value of no known kind becomes its description, as a
// JSON string.
json DefaultsTool::toJson(const objc::Id& value) {
    if (!value) return nullptr;
    if (auto s = objc::cast<ns::String>(value)) return s->utf8();
    if (auto n = objc::cast<ns::Number>(value)) {
        switch (n->kind()) {
        case ns::Number::Kind::Bool: return n->boolValue();
        case ns::Number::Kind::Int: return n->integerValue();
        case ns::Number::Kind::UInt: return n->unsignedValue();
        case ns::Number::Kind::Double: return n->doubleValue();
        }
    }
    if (auto d = objc::cast<ns::Dictionary>(value)) {
        json out = json::object();
        for (const auto& [k, v] : d->entries()) out[k] = toJson(v);
        return out;
    }
    if (auto arr = objc::cast<ns::Array>(value)) {
        json out = json::array();
        for (const auto& v : arr->items()) out.push_back(toJson(v));
        return out;
    }
    return value->description();
}

objc::Id DefaultsTool::parseValue(const std::string& type, const std::string& text) {
    if (type == "-string") return ns::str(text);
    if (type == "-bool") {
        for (const char* t : {"true", "yes", "1"})
            if (::strcasecmp(text.c_str(), t) == 0) return ns::boolean(true);
        for (const char* f : {"false", "no", "0"})
            if (::strcasecmp(text.c_str(), f) == 0) return ns::boolean(false);
        throw std::invalid_argument("-bool takes true, false, yes, no, 1 or 0 (got " + quoted(text) + ")");
    }
    if (type == "-int") {
        int64_t n = 0;
        // The whole text has to be the number: "42x" stops at the x, so end falls short,
        // "9223372036854775808" is out of range, and "+5" fails because from_chars accepts only a
        // minus sign.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            throw std::invalid_argument("-int takes a whole number within 64 bits (got " + quoted(text) + ")");
        return ns::integer(n);
    }
    throw std::invalid_argument("unknown value type " + quoted(type) + " (use -bool, -string or -int)");
}

int DefaultsTool::run(const std::vector<std::string>& args) {
    try {
        const char* root = std::getenv("SIMDEVICE_ROOT");
        if (!root || root[0] != '/') throw Failure("not on a device: SIMDEVICE_ROOT is not set");
        // Set before the arguments are used, since the domains are looked up under this root.
        ns::DeviceRoot::setRoot(root);
        if (args.empty()) throw Failure(usage, 2);
        // Domains, keys and values are text; bytes that are not would be stored changed.
        if (size_t bad = MessageText::firstMalformed(args); bad != std::string::npos)
            throw Failure("argument " + std::to_string(bad + 1) + " is not valid UTF-8", 2);
        if (args[0] == "read") return read(args);
        if (args[0] == "write") return write(args);
        if (args[0] == "delete") return remove(args);
        throw Failure(usage, 2);
    } catch (const Failure& f) {
        std::cerr << "defaults: " << MessageText::oneLine(f.what()) << "\n";
        return f.status;
    } catch (const std::exception& e) {
        std::cerr << "defaults: " << MessageText::oneLine(e.what()) << "\n";
        return 1;
    }
}

// Drops the program's name, so args[0] is the command word.
int DefaultsTool::main(int argc, char** argv) { return run(std::vector<std::string>(argv + 1, argv + argc)); }

} // namespace sim

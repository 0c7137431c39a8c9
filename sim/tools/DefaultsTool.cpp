/*
 * Reads, changes and deletes values in a device's preference domains from the command line.
 * Control enters at run, which sets the device root, refuses malformed text and hands the
 * arguments to read, write or remove; argument 0 is the command, 1 the domain and 2 the key.
 * Values go in through parseValue, parseUntypedValue or collection, then setValue and synchronize,
 * and come out through toJson and dump. The parsers throw std::invalid_argument, which write turns
 * into a Failure, and run prints the message and returns the exit status.
 */
#include "DefaultsTool.h"

#include "sim/device/MessageText.h"

#include "cfprefs/AppDomain.h"
#include "foundation/Array.h"
#include "foundation/Data.h"
#include "foundation/Date.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/OpenStepReader.h"
#include "foundation/String.h"
#include "foundation/Utf8.h"

#include <cerrno>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <strings.h>

namespace sim {

using nlohmann::json;

namespace {

// An error that carries the exit status run returns: 1 unless the thrower gives another, 2 for a
// malformed command line. It is no std::invalid_argument, so it passes through the catch in write
// unchanged.
struct Failure : std::runtime_error {
    int status;
    explicit Failure(const std::string& what, int s = 1) : std::runtime_error(what), status(s) {}
};

const char* const usage = "usage: defaults read|write|delete <domain> [<key> [-string S | -int N | -float F | -bool B | -date D | "
                          "-data HEX | -array V... | -array-add V... | -dict K V... | -dict-add K V...]]";

// The type flags the platform's tool takes, with its long spellings.
std::string canonicalType(const std::string& flag) {
    // The match is exact, and any other flag comes back unchanged, so parseValue can still refuse
    // an unknown one by the name the user typed.
    if (flag == "-integer") return "-int";
    if (flag == "-boolean") return "-bool";
    return flag;
}

bool isScalarType(const std::string& flag) {
    for (const char* t : {"-string", "-int", "-float", "-bool", "-date", "-data"})
        if (canonicalType(flag) == t) return true;
    return false;
}

// The elements of -array (and keys/values of -dict): strings, unless one is given its own type
// flag ("-int 3").
std::vector<objc::Id> typedElements(const std::vector<std::string>& a, size_t from) {
    // For "-array a -int 3" this yields the string "a" and the number 3. An element whose text is
    // itself a scalar flag has to follow -string: "-string -int" gives the string "-int". The
    // collection flags are not scalar types, so they are plain strings here and collections do not
    // nest this way.
    std::vector<objc::Id> out;
    for (size_t i = from; i < a.size(); ++i) {
        if (isScalarType(a[i])) {
            if (i + 1 >= a.size()) throw std::invalid_argument(a[i] + " needs a value");
            out.push_back(DefaultsTool::parseValue(a[i], a[i + 1]));
            // Steps over the value just used, which would otherwise be added again as an element
            // of its own.
            ++i;
        } else {
            out.push_back(ns::str(a[i]));
        }
    }
    return out;
}

std::string quoted(const std::string& text) { return MessageText::quoted(text); }

cfprefs::AppDomain& domainFor(const std::string& appId) {
    // The name becomes a file name, so it is checked before anything is opened.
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
    // An unreadable file is reported as such and not taken for an empty or absent domain.
    if (snapshot.state == cfprefs::DomainFile::State::Unreadable)
        throw Failure("the domain " + quoted(domain.appId()) + " is unreadable: " + snapshot.error);
    if (mustExist && snapshot.state == cfprefs::DomainFile::State::Absent)
        throw Failure("the domain " + quoted(domain.appId()) + " does not exist");
    return snapshot.values;
}

void synchronize(cfprefs::AppDomain& domain) {
    // Callers run this after their last setValue. The reason for a refused write comes back
    // through why and ends up in the message.
    std::string why;
    if (!domain.synchronize(&why)) throw Failure("cannot write the domain " + quoted(domain.appId()) + ": " + why);
}

std::string dump(const json& j) { return j.dump(2, ' ', false, json::error_handler_t::replace); }

int read(const std::vector<std::string>& a) {
    if (a.size() < 2 || a.size() > 3) throw Failure(usage, 2);
    cfprefs::AppDomain& domain = domainFor(a[1]);
    // Needed for a single key too: a missing or unreadable domain is then reported as that, and
    // not as a missing key.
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

// -array, -array-add, -dict, -dict-add: the new value, from the key's present one for the -add forms.
objc::Id collection(const std::string& type, const std::vector<std::string>& a, const objc::Id& present) {
    // The elements start at index 4, after the command, domain, key and type. With none given the
    // list is empty, so -array stores an empty array.
    const std::vector<objc::Id> elements = typedElements(a, 4);
    if (type == "-array" || type == "-array-add") {
        // The result is a new array: the old items are copied first and the new ones follow, so
        // the present value is not changed in place. An -array-add to a key without a value starts
        // from empty.
        auto array = ns::mutableArray();
        if (type == "-array-add" && present) {
            auto old = objc::cast<ns::Array>(present);
            if (!old) throw Failure("the value of " + quoted(a[2]) + " is not an array: -array-add adds only to an array");
            for (const objc::Id& item : old->items()) array->add(item);
        }
        for (const objc::Id& item : elements) array->add(item);
        return array;
    }
    // Counts elements after typedElements has used up the type flags: "-dict k -int 3" has three
    // words but two elements, one pair.
    if (elements.size() % 2 != 0) throw std::invalid_argument(type + " takes pairs of a key and a value");
    auto dict = ns::mutableDictionary();
    if (type == "-dict-add" && present) {
        auto old = objc::cast<ns::Dictionary>(present);
        if (!old) throw Failure("the value of " + quoted(a[2]) + " is not a dictionary: -dict-add adds only to a dictionary");
        // The old entries go in first so that a pair from the command line wins over an old one
        // with the same key.
        for (const auto& [k, v] : old->entries()) dict->set(k, v);
    }
    for (size_t i = 0; i < elements.size(); i += 2) {
        // Fails for a key given with a type flag that makes something other than a string, such as
        // "-int 3".
        auto key = objc::cast<ns::String>(elements[i]);
        if (!key) throw std::invalid_argument(type + ": a key is a string");
        dict->set(key->utf8(), elements[i + 1]);
    }
    return dict;
}

int write(const std::vector<std::string>& a) {
    if (a.size() < 4) throw Failure(usage, 2);
    const std::string type = canonicalType(a[3]);
    const bool isCollection = type == "-array" || type == "-array-add" || type == "-dict" || type == "-dict-add";
    objc::Id value;
    cfprefs::AppDomain* domain = nullptr;
    // Parsing comes before any change, so a bad value leaves the domain as it was.
    try {
        if (isCollection) {
            // A collection needs its domain early, because the -add forms build on the key's
            // present value. The other forms open it only once their value has parsed.
            domain = &domainFor(a[1]);
            const objc::Id present = type == "-array-add" || type == "-dict-add" ? domain->value(a[2]) : objc::Id();
            value = collection(type, a, present);
        } else if (a.size() == 4) {
            // With four arguments there is no type flag: a[3] is the value itself.
            value = DefaultsTool::parseUntypedValue(a[3]);
        } else if (a.size() == 5) {
            value = DefaultsTool::parseValue(a[3], a[4]);
        } else {
            throw Failure(usage, 2);
        }
    } catch (const std::invalid_argument& e) {
        // The parsers know nothing of exit statuses; here their complaint becomes a malformed
        // command line, status 2.
        throw Failure(e.what(), 2);
    }
    if (!domain) domain = &domainFor(a[1]);
    domain->setValue(a[2], value);
    synchronize(*domain);
    return 0;
}

int remove(const std::vector<std::string>& a) {
    if (a.size() < 2 || a.size() > 3) throw Failure(usage, 2);
    cfprefs::AppDomain& domain = domainFor(a[1]);
    auto values = contents(domain, true);
    if (a.size() == 3) {
        // Checked first because deleting a key that is not there is an error, not a silent
        // success.
        if (!values->objectForKey(a[2])) throw Failure("the domain " + quoted(a[1]) + " has no key " + quoted(a[2]));
        domain.setValue(a[2], objc::Id());
    } else {
        // Walks the snapshot read from the file, since the domain object offers no list of keys. A
        // null value removes a key, and one synchronize afterwards writes all the removals.
        for (const auto& [key, v] : values->entries()) domain.setValue(key, objc::Id());
    }
    synchronize(domain);
    return 0;
}

} // namespace

// Text that opens an array, a dictionary or data is read in the old text form, as the platform's
// tool reads it; anything else is a string. Text that opens one and does not parse is refused
// rather than kept as a string nobody meant.
objc::Id DefaultsTool::parseUntypedValue(const std::string& text) {
    // Kept ready for the two cases below in which the text turns out to be a plain string, blanks
    // included.
    objc::Id asString = parseValue("-string", text); // arguments were checked for UTF-8 already
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return asString;
    const std::u32string decoded = ns::Utf8::decodeText(text);
    const char c = text[first];
    // A '<' alone does not decide it: "<0fbd>" opens data, while "<br>" stays a string. The
    // brackets '(' and '{' always commit the text to being a property list.
    if (c != '(' && c != '{' && !(c == '<' && ns::OpenStepReader::startsWithData(decoded))) return asString;
    std::string error;
    objc::Id value = ns::OpenStepReader::read(decoded, error);
    if (!value) throw std::invalid_argument("cannot read " + quoted(text) + " as a property list: " + error);
    return value;
}

json DefaultsTool::toJson(const objc::Id& value) {
    if (!value) return nullptr;
    if (auto s = objc::cast<ns::String>(value)) return s->utf8();
    if (auto n = objc::cast<ns::Number>(value)) {
        // The kind decides the JSON type, so a stored true prints as true and not as 1, and an
        // unsigned value too large for a signed integer keeps its value.
        switch (n->kind()) {
        case ns::Number::Kind::Bool: return n->boolValue();
        case ns::Number::Kind::Int: return n->integerValue();
        case ns::Number::Kind::UInt: return n->unsignedValue();
        case ns::Number::Kind::Double: return n->doubleValue();
        }
    }
    if (auto d = objc::cast<ns::Dictionary>(value)) {
        // Nested values go through toJson again. nlohmann::json sorts an object's keys, so the
        // output does not depend on the dictionary's own order.
        json out = json::object();
        for (const auto& [k, v] : d->entries()) out[k] = toJson(v);
        return out;
    }
    if (auto arr = objc::cast<ns::Array>(value)) {
        json out = json::array();
        for (const auto& v : arr->items()) out.push_back(toJson(v));
        return out;
    }
    // Dates and data have no JSON type and are printed as their description text.
    return value->description();
}

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end of the year: January and
    // February belong to the year before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted to round down: y = -1 gives
    // era -1 and yoe 399, keeping yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080
    // - 719468 is 0, the first day of the count.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// "2027-01-03 13:05:00 +0000" (the form the tool prints), "2027-01-03T13:05:00Z" (ISO 8601) or
// "2027-01-03": seconds since 1970, or none.
std::optional<double> parseDate(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    int offset = 0;
    char sep = 0;
    // The %n count must be 10, so unpadded fields fail: "2027-1-3" matches the pattern but uses
    // only 8 characters.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
    std::string rest = text.substr(10);
    if (!rest.empty()) {
        int more = 0;
        // The separator and time take exactly 9 characters, as in "T13:05:00"; a time without
        // seconds fills too few fields.
        if (std::sscanf(rest.c_str(), "%c%2d:%2d:%2d%n", &sep, &h, &mi, &sec, &more) != 4 || (sep != ' ' && sep != 'T') || more != 9)
            return std::nullopt;
        rest = rest.substr(9);
        // A time without a zone is taken as UTC, as is a date alone, which means midnight.
        if (rest == "Z" || rest.empty()) {
            offset = 0;
        } else {
            if (!rest.empty() && rest[0] == ' ') rest = rest.substr(1);
            int hhmm = 0, n = 0;
            if (rest.size() != 5 || (rest[0] != '+' && rest[0] != '-') || std::sscanf(rest.c_str() + 1, "%4d%n", &hhmm, &n) != 1 || n != 4)
                return std::nullopt;
            // The digits are hours and minutes, not one number: "-0130" gives hhmm 130, so (1 * 60
            // + 30) * 60 = 5400 seconds, negated.
            offset = (hhmm / 100 * 60 + hhmm % 100) * 60 * (rest[0] == '-' ? -1 : 1);
        }
    }
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table allows 29 days in February; this flag rules the 29th out in other years. The month
    // is tested before it is used as an index into the table.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    // The offset is subtracted to reach UTC, so 23:30 at -0130 becomes 01:00 on the next day.
    return static_cast<double>(daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + sec - offset);
}

} // namespace

// Turns one flag and its text into one value, and accepts only text that is used up entirely.
// Shared by write and, for typed elements, by typedElements.
objc::Id DefaultsTool::parseValue(const std::string& flag, const std::string& text) {
    const std::string type = canonicalType(flag);
    if (type == "-string") return ns::str(text);
    if (type == "-float") {
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse
        // a good number.
        errno = 0;
        const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
        // strtod skips leading blanks and accepts "nan" and "inf"; the blank search and isfinite
        // refuse those. The end pointer catches trailing text, as in "1.5x".
        if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || errno == ERANGE ||
            text.find_first_of(" \t\n") != std::string::npos)
            throw std::invalid_argument("-float takes a finite number (got " + quoted(text) + ")");
        return ns::real(v);
    }
    if (type == "-date") {
        const auto since1970 = parseDate(text);
        if (!since1970)
            throw std::invalid_argument("-date takes a date like \"2027-01-03 13:05:00 +0000\" or 2027-01-03T13:05:00Z (got " +
                                        quoted(text) + ")");
        // ns::Date counts its seconds from 2001, parseDate from 1970.
        return ns::date(*since1970 - ns::Date::secondsFrom1970To2001);
    }
    if (type == "-data") {
        std::string bytes;
        auto digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) ? std::stoi(std::string(1, c), nullptr, 16) : -1; };
        // Each byte takes two digits, so an odd length fails before the loop reads a pair. Empty
        // text passes and gives empty data.
        bool ok = text.size() % 2 == 0;
        for (size_t i = 0; ok && i < text.size(); i += 2) {
            const int hi = digit(text[i]), lo = digit(text[i + 1]);
            ok = hi >= 0 && lo >= 0;
            // The first digit is the high half: "0f" gives 0 * 16 + 15 = 15. A pair with a bad
            // digit ends the loop and its bytes are dropped by the throw.
            bytes.push_back(static_cast<char>(hi * 16 + lo));
        }
        if (!ok) throw std::invalid_argument("-data takes pairs of hex digits, like 0fbd7777 (got " + quoted(text) + ")");
        return ns::data(std::move(bytes));
    }
    if (type == "-bool") {
        for (const char* t : {"true", "yes", "1"})
            if (::strcasecmp(text.c_str(), t) == 0) return ns::boolean(true);
        for (const char* f : {"false", "no", "0"})
            if (::strcasecmp(text.c_str(), f) == 0) return ns::boolean(false);
        throw std::invalid_argument("-bool takes true, false, yes, no, 1 or 0 (got " + quoted(text) + ")");
    }
    if (type == "-int") {
        int64_t n = 0;
        // from_chars takes no leading blank, '+' or 0x prefix and reports overflow through ec.
        // Comparing end with the end of the text refuses "12x".
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            throw std::invalid_argument("-int takes a whole number within 64 bits (got " + quoted(text) + ")");
        return ns::integer(n);
    }
    // The message also names the collection flags, which write handles without coming here.
    throw std::invalid_argument("unknown value type " + quoted(flag) +
                                " (use -string, -int, -float, -bool, -date, -data, -array, -array-add, -dict or -dict-add)");
}

int DefaultsTool::run(const std::vector<std::string>& args) {
    try {
        const char* root = std::getenv("SIMDEVICE_ROOT");
        if (!root || root[0] != '/') throw Failure("not on a device: SIMDEVICE_ROOT is not set");
        // Set before any command runs, as the domains are looked up on this device.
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
        // This handler must stay ahead of the one for std::exception, a base of Failure, or the
        // status would be lost.
        std::cerr << "defaults: " << MessageText::oneLine(f.what()) << "\n";
        return f.status;
    } catch (const std::exception& e) {
        std::cerr << "defaults: " << MessageText::oneLine(e.what()) << "\n";
        return 1;
    }
}

// Drops the program name, so args[0] is the command.
int DefaultsTool::main(int argc, char** argv) { return run(std::vector<std::string>(argv + 1, argv + argc)); }

} // namespace sim

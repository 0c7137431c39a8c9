// cfprefs-writer: writes a preference domain through the platform's preference calls from a
// separate process, the way the Settings app does. The device root comes from SIMDEVICE_ROOT.
//
//   cfprefs-writer DOMAIN KEY=VALUE...      set each key, then synchronize once
//   cfprefs-writer DOMAIN --repeat N PREFIX set PREFIX<i> = i and synchronize, for i < N
//   cfprefs-writer DOMAIN --serve           per stdin line "KEY=VALUE": set, synchronize and
//                                           print "<ns before synchronize> <ns after>" on the
//                                           steady clock, until end of input
//
// VALUE is s:TEXT (string), b:0 / b:1 (boolean), i:N (integer), or - (remove the key).
// Exit status 0 when every synchronize succeeded.
#include "cfprefs/AppDomain.h"
#include "cfprefs/CFPreferences.h"

#include "foundation/Number.h"
#include "foundation/String.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

bool parseAssignment(const std::string& arg, std::string& key, objc::Id& value) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = arg.substr(0, eq);
    std::string v = arg.substr(eq + 1);
    if (v == "-") value = nullptr;
    else if (v.rfind("s:", 0) == 0) value = ns::str(v.substr(2));
    else if (v == "b:0" || v == "b:1") value = ns::boolean(v == "b:1");
    else if (v.rfind("i:", 0) == 0) value = ns::integer(std::strtoll(v.c_str() + 2, nullptr, 10));
    else return false;
    return true;
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int usage() {
    std::fprintf(stderr, "usage: cfprefs-writer DOMAIN (KEY=VALUE... | --repeat N PREFIX | --serve)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    if (!cfprefs::AppDomain::isValidAppId(argv[1])) return 2;
    const objc::Id appId = ns::str(argv[1]);
    std::string mode = argv[2];

    if (mode == "--repeat") {
        if (argc != 5) return usage();
        long n = std::strtol(argv[3], nullptr, 10);
        bool ok = true;
        for (long i = 0; i < n; ++i) {
            cfprefs::setAppValue(ns::str(argv[4] + std::to_string(i)), ns::integer(i), appId);
            ok = cfprefs::appSynchronize(appId) && ok;
        }
        return ok ? 0 : 1;
    }
    if (mode == "--serve") {
        std::string line, key;
        objc::Id value;
        bool ok = true;
        while (std::getline(std::cin, line)) {
            if (!parseAssignment(line, key, value)) return usage();
            cfprefs::setAppValue(ns::str(key), value, appId);
            int64_t before = nowNs();
            ok = cfprefs::appSynchronize(appId) && ok;
            int64_t after = nowNs();
            std::printf("%lld %lld\n", static_cast<long long>(before), static_cast<long long>(after));
            std::fflush(stdout);
        }
        return ok ? 0 : 1;
    }
    for (int i = 2; i < argc; ++i) {
        std::string key;
        objc::Id value;
        if (!parseAssignment(argv[i], key, value)) return usage();
        cfprefs::setAppValue(ns::str(key), value, appId);
    }
    return cfprefs::appSynchronize(appId) ? 0 : 1;
}

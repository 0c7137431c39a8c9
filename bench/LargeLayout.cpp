// Writes a large home-screen layout for the benchmarks: IconState.plist, binary as the platform
// writes it, with Maps, Settings and N folders of two apps each, on pages that fit (24 icons),
// and Phone in the dock (see HomeScreenLayout); with PAGES, the icons spread evenly over that many
// pages instead, overfull when they are more than 24 a page.
//
//   large-layout N OUT.plist [PAGES]
#include "HomeScreenLayout.h"

#include "foundation/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const int folders = argc == 3 || argc == 4 ? std::atoi(argv[1]) : -1;
    const int pages = argc == 4 ? std::atoi(argv[3]) : 0;
    if (folders < 0 || folders > 1000000 || pages < 0 || pages > 100000 || (argc == 4 && pages == 0)) {
        std::fprintf(stderr, "usage: large-layout N OUT.plist [PAGES] (0 <= N <= 1000000, 1 <= PAGES <= 100000)\n");
        return 2;
    }
    bench::HomeScreenLayout layout;
    layout.leadingApps = {"com.apple.Maps", "com.apple.Preferences"};
    layout.folders = static_cast<size_t>(folders);
    layout.pages = static_cast<size_t>(pages);
    layout.dock = {"com.apple.mobilephone"};
    std::string error;
    const std::string bytes = ns::PropertyList::serialize(layout.plist(), false, &error);
    if (bytes.empty()) {
        std::fprintf(stderr, "large-layout: %d folders make no layout a device reads: %s\n", folders, error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << bytes;
    if (!out.flush()) {
        std::fprintf(stderr, "large-layout: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

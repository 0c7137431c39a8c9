// Writes a large home-screen layout for the benchmarks: IconState.plist, binary as the platform
// writes it, with Maps, Settings and N folders of two apps each, on pages that fit (24 icons),
// and Phone in the dock.
//
//   large-layout N OUT.plist
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// IconState.plist (binary, as the platform writes it) with Maps, Settings and `folders` folders of
// two apps, 24 icons a page.
std::string layout(int folders) {
    plist_t pages = plist_new_array();
    plist_t page = nullptr;
    size_t onPage = 0;
    const auto place = [&](plist_t item) {
        if (!page || onPage == 24) {
            page = plist_new_array();
            plist_array_append_item(pages, page);
            onPage = 0;
        }
        plist_array_append_item(page, item);
        ++onPage;
    };
    place(plist_new_string("com.apple.Maps"));
    place(plist_new_string("com.apple.Preferences"));
    for (int f = 0; f < folders; ++f) {
        plist_t apps = plist_new_array();
        plist_array_append_item(apps, plist_new_string(("com.example.app" + std::to_string(2 * f)).c_str()));
        plist_array_append_item(apps, plist_new_string(("com.example.app" + std::to_string(2 * f + 1)).c_str()));
        plist_t lists = plist_new_array();
        plist_array_append_item(lists, apps);
        plist_t folder = plist_new_dict();
        plist_dict_set_item(folder, "listType", plist_new_string("folder"));
        plist_dict_set_item(folder, "displayName", plist_new_string(("Folder " + std::to_string(f)).c_str()));
        plist_dict_set_item(folder, "iconLists", lists);
        place(folder);
    }
    plist_t dock = plist_new_array();
    plist_array_append_item(dock, plist_new_string("com.apple.mobilephone"));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "buttonBar", dock);
    plist_dict_set_item(root, "iconLists", pages);
    char* bin = nullptr;
    uint32_t size = 0;
    plist_to_bin(root, &bin, &size);
    std::string out(bin, size);
    plist_to_bin_free(bin);
    plist_free(root);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int folders = argc == 3 ? std::atoi(argv[1]) : -1;
    if (folders < 0 || folders > 1000000) {
        std::fprintf(stderr, "usage: large-layout N OUT.plist (0 <= N <= 1000000)\n");
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << layout(folders);
    if (!out.flush()) {
        std::fprintf(stderr, "large-layout: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

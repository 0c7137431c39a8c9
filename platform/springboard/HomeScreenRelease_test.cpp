// Each release's own home screen: which menus and rows it has, on the phone and on the pad.
#include "HomeScreenRelease.h"

#include <gtest/gtest.h>

#include <string>

namespace springboard {
namespace {

TEST(HomeScreenRelease, EachReleaseHasItsOwnRowsAndWidgets) {
    struct Case {
        const char* version;
        bool pad;
        bool contextMenus;
        const char* edit;   // "" for none
        const char* remove; // "" for none
        bool widgets;
    };
    const Case cases[] = {
        {"12.0", false, false, "", "", false},
        {"12.4.1", false, false, "", "", false},
        {"13.0", false, true, "Rearrange Apps", "", false},
        {"13.1.3", false, true, "Rearrange Apps", "", false},
        {"13.2", false, true, "Edit Home Screen", "Delete App", false},
        {"13.7", false, true, "Edit Home Screen", "Delete App", false},
        {"14.0", false, true, "Edit Home Screen", "Remove App", true},
        {"14.8.1", false, true, "Edit Home Screen", "Remove App", true},
        {"14.0", true, true, "Edit Home Screen", "Delete App", false},
        {"14.4.1", true, true, "Edit Home Screen", "Delete App", false},
    };
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.pad ? " pad" : " phone"));
        const HomeScreenRelease r = HomeScreenRelease::of(c.version, c.pad);
        EXPECT_EQ(r.contextMenus, c.contextMenus);
        EXPECT_EQ(text(r.editTitle), c.edit);
        EXPECT_EQ(text(r.removeTitle), c.remove);
        EXPECT_EQ(r.widgetsAmongIcons, c.widgets);
        EXPECT_EQ(r.appLibrary, std::string(c.remove) == "Remove App");
    }
}

} // namespace
} // namespace springboard

// The entry's row on a device carries the resource bundle's template icon: resized to 24 by 24
// points from 13.0 up to 13.3, as loaded (60 by 60) from 13.3 on; the host's own rows keep theirs.
#include "TempDevice.h"

#include <gtest/gtest.h>

using devicetest::TempDevice;
using nlohmann::json;

namespace {

json rowTitled(const json& menu, const std::string& title) {
    for (const auto& row : menu["rows"])
        if (row.value("title", "") == title) return row;
    return json();
}

TEST(EntryImageOnDevice, TheEntrysRowCarriesTheTemplateIconSizedForTheVersion) {
    struct Case {
        const char* version;
        double points;
    };
    // (12.x has no context menus: the entry is never made there, see Releases_test.cpp.)
    for (const Case& c : {Case{"13.2", 24.0}, Case{"13.2.3", 24.0}, Case{"13.3", 60.0},
                          Case{"14.4.1", 60.0}}) {
        SCOPED_TRACE(c.version);
        TempDevice device;
        ASSERT_TRUE(device.create({"--system-version", c.version, "--model", c.version[1] == '4' ? "iphone-12" : "iphone-8"}));
        ASSERT_TRUE(device.boot());
        json menu = device.json({"long-press", "com.apple.Maps"});
        json image = rowTitled(menu, "Corbelle")["image"];
        ASSERT_TRUE(image.is_object()) << menu.dump();
        EXPECT_EQ(image["file"], "/Library/Application Support/CorbelleBundle.bundle/corbelleIcon.png");
        EXPECT_EQ(image["renderingMode"], 2) << "always drawn as a template";
        EXPECT_EQ(image["size"], json::array({c.points, c.points}));
        EXPECT_TRUE(rowTitled(menu, "Edit Home Screen")["image"].is_null());
    }
}

TEST(EntryImageOnDevice, AnEntryRenamedLikeAHostRowGivesBothRowsTheIcon) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "corbelleLocalizedTitle", "-string", "Edit Home Screen"}).status, 0);
    json menu = device.json({"long-press", "com.apple.Maps"});
    // Every row titled like the entry gets the icon, the host's own row of that title included.
    size_t withIcon = 0;
    for (const auto& row : menu["rows"])
        if (row.value("title", "") == "Edit Home Screen") withIcon += row["image"].is_object();
    EXPECT_EQ(withIcon, 2u) << menu.dump();
}

} // namespace

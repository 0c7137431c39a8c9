#include "LayoutText.h"

#include "sim/screenjson/ScreenJson.h"

#include "springboard/ApplicationIcon.h"
#include "springboard/TestDevice.h"
#include "springboard/WidgetIcon.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using springboard::ApplicationIcon;
using springboard::Folder;
using springboard::IconSnapshot;
using springboard::Ref;

// An app icon of another class, which shows itself otherwise than its fields say.
class RenamedApp : public ApplicationIcon {
public:
    using ApplicationIcon::ApplicationIcon;
    IconSnapshot snapshot() const override { return IconSnapshot::app(bundleId(), "shown \"otherwise\""); }
};

using LayoutText = springboard::test::HomeScreenTest;

// Written from the icons, a list is the text its snapshots make: every kind of icon, names that
// need escaping or mending, folders of several pages, a folder left without its lists, and an
// icon of a class the writer does not know.
TEST_F(LayoutText, AListIsTheTextOfItsSnapshots) {
    static const bool registered = (objc::define<RenamedApp>("CorbelleTestRenamedApp", "SBApplicationIcon"), true);
    ASSERT_TRUE(registered);
    Ref<Folder> games = Folder::make("Games \"2\"\n");
    games->setLists({{ApplicationIcon::make({"com.a", "A", {}}), ApplicationIcon::make({"com.b", "B\xff", {}})},
                     {ApplicationIcon::make({"com.c", "C\\", {}})}});
    Ref<Folder> empty = Folder::make("Empty");
    auto widget = objc::make<springboard::WidgetIcon>("w", "medium", "com.w", "Weather");
    auto stack = objc::make<springboard::WidgetIcon>("s", "small", "", "s");
    stack->setSource(nullptr, true);
    const Folder::List list = {ApplicationIcon::make({"com.example.maps", "Maps", {}}),
                               games->folderIcon(),
                               empty->folderIcon(),
                               widget,
                               stack,
                               objc::make<RenamedApp>(springboard::AppInfo{"com.r", "R", {}})};
    for (const Folder::List& l : {Folder::List{}, list}) {
        std::string fromIcons, fromSnapshots;
        sim::LayoutText::appendList(fromIcons, l);
        ScreenJson::appendList(fromSnapshots, springboard::HomeScreen::snapshotOf(l));
        EXPECT_EQ(fromIcons, fromSnapshots);
        EXPECT_FALSE(nlohmann::json::parse(fromIcons, nullptr, false).is_discarded());
    }
    games->detach();
    empty->detach();
}

} // namespace
} // namespace sim

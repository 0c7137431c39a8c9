// The menu entry's row image: which rows get the bundle's icon, and at which size.
#include "ResourceFixture.h"

#include "Replacements.h"

#include "ContextMenuImage.h"
#include "CorbelleManager.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "rt/Bridge.h"
#include "uikit/Constants.h"
#include "uikit/Image.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corbelle;
using corbelle::testing::ResourceDevice;
using corbelle::testing::asSlot;
using corbelle::testing::callAsHost;
using objc::Id;
using objc::Object;
using objc::Sel;

namespace {

// As the store writes the record's title: the field holds its own reference.
void setStoredTitle(Id title) {
    rt::Id& field = CorbelleManager::corbelleLocalizedTitle();
    rt::release(field);
    field = rt::standin::owned(std::move(title));
}

// What the previous implementation was called with, each time.
struct Call {
    Object* row;
    Sel cmd;
    Id title, subtitle, image;
};
std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
}
Id recordingPrevious(Object* row, Sel cmd, Id title, Id subtitle, Id image) {
    calls().push_back({row, cmd, title, subtitle, image});
    return ns::str("initialised row"); // whatever the host gives back must come back unchanged
}

class EntryImage : public ::testing::Test {
protected:
    void SetUp() override {
        calls().clear();
        hookSlots().initMenuRow = asSlot(&recordingPrevious);
        setStoredTitle(ns::str("Corbelle"));
        row_ = ns::str("a row view");
        hostImage_ = ui::Image::withBitmap({2, 2, std::vector<uint8_t>(16, 255)}, 1, "/host.png");
    }
    void TearDown() override {
        hookSlots().initMenuRow = nullptr;
        setStoredTitle(Id());
    }
    // Builds one row through the replacement; the previous implementation must run exactly once
    // with the same receiver, selector, title and subtitle. Gives the image it was handed.
    Id build(Id title, Id subtitle = Id()) {
        calls().clear();
        Id result = callAsHost<&initMenuRowReplacement>(row_.get(), cmd_, title, subtitle, hostImage_);
        EXPECT_TRUE(ns::equals(result, "initialised row"));
        EXPECT_EQ(calls().size(), 1u);
        if (calls().size() != 1) return Id();
        const Call& c = calls().front();
        EXPECT_EQ(c.row, row_.get());
        EXPECT_EQ(c.cmd, cmd_);
        EXPECT_EQ(c.title, title);
        EXPECT_EQ(c.subtitle, subtitle);
        return c.image;
    }
    Id row_;
    Id hostImage_;
    Sel cmd_ = objc::sel("initWithTitle:subtitle:image:");
};

struct VersionCase {
    const char* version;
    double points; // the entry's icon size handed on
};

class EntryImageByVersion : public EntryImage, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(EntryImageByVersion, EntryRowGetsTheTemplateIconResizedOnlyFrom13_0To13_3) {
    ResourceDevice device(GetParam().version);
    device.installBundle();
    Id image = build(ns::str("Corbelle"), ns::str("sub"));
    auto icon = objc::cast<ui::Image>(image);
    ASSERT_TRUE(icon) << "the entry's row got no icon";
    EXPECT_EQ(icon->renderingMode(), ui::UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(icon->size(), (ui::CGSize{GetParam().points, GetParam().points}));
    EXPECT_EQ(icon->file(), std::string(ResourceDevice::bundleDirectory) + "/corbelleIcon.png");
}

INSTANTIATE_TEST_SUITE_P(Versions, EntryImageByVersion,
                         ::testing::Values(VersionCase{"12.4", 60}, VersionCase{"13", 60}, VersionCase{"13.0", 24},
                                           VersionCase{"13.1.2", 24}, VersionCase{"13.2", 24},
                                           VersionCase{"13.2.3", 24}, VersionCase{"13.3", 60},
                                           VersionCase{"13.4", 60}, VersionCase{"13.10", 60},
                                           VersionCase{"14.0", 60}, VersionCase{"14.4.1", 60}),
                         [](const auto& info) {
                             std::string name = std::string("iOS_") + info.param.version;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(EntryImage, OtherRowsReachTheHostUnchanged) {
    ResourceDevice device("13.2");
    device.installBundle();
    for (Id title : {Id(ns::str("Edit Home Screen")), Id(ns::str("corbelle")), Id(ns::str("Corbelle ")), Id(ns::str("")),
                     Id(), Id(ns::integer(5))})
        EXPECT_EQ(build(title, ns::str("subtitle")), hostImage_) << (title ? title->description() : "(none)");
}

TEST_F(EntryImage, AnyRowTitledLikeTheEntryGetsTheIconAndARenamedEntryMovesIt) {
    ResourceDevice device("14.0");
    device.installBundle();
    // A row of the host's own with the entry's text is not told apart from the entry's row.
    EXPECT_TRUE(objc::cast<ui::Image>(build(ns::str("Corbelle"), ns::str("the host's own"))));

    setStoredTitle(ns::str("Into a folder"));
    EXPECT_TRUE(objc::cast<ui::Image>(build(ns::str("Into a folder"))));
    EXPECT_EQ(build(ns::str("Corbelle")), hostImage_);

    // An empty stored title is the default "Corbelle" again.
    setStoredTitle(ns::str(""));
    EXPECT_TRUE(objc::cast<ui::Image>(build(ns::str("Corbelle"))));

    // With no entry title at all, nothing matches, not even a row without a title.
    setStoredTitle(Id());
    EXPECT_EQ(build(ns::str("Corbelle")), hostImage_);
    EXPECT_EQ(build(Id()), hostImage_);
}

TEST_F(EntryImage, WithoutAUsableIconTheEntryRowHasNoImage) {
    for (const char* version : {"13.2", "14.0"}) {
        {
            ResourceDevice absent(version);
            EXPECT_FALSE(build(ns::str("Corbelle"))) << version << ": bundle absent";
        }
        {
            ResourceDevice corrupt(version);
            corrupt.write(std::string(ResourceDevice::bundleDirectory) + "/corbelleIcon.png", "\x89PNG\r\n\x1a\n broken");
            EXPECT_FALSE(build(ns::str("Corbelle"))) << version << ": corrupt icon";
        }
        {
            ResourceDevice renamed(version);
            renamed.write(std::string(ResourceDevice::bundleDirectory) + "/otherIcon.png", "");
            EXPECT_FALSE(build(ns::str("Corbelle"))) << version << ": no corbelleIcon.png";
        }
    }
}

} // namespace

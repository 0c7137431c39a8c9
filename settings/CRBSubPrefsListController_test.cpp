// Sub-panes opened from rows through "ZKSubPrefs".
#include "PaneFixture.h"

#include "foundation/Number.h"
#include "foundation/String.h"
#include "preferences/Specifier.h"

namespace corbelleprefs::test {

using objc::send;

namespace {

// A group cell followed by one switch, so labels() yields exactly one entry for such a pane.
std::string subRows(const std::string& label, const std::string& key) {
    return rowXml("PSGroupCell", "") +
           rowXml("PSSwitchCell", label, {{"key", "<string>" + key + "</string>"}, {"default", "<true/>"},
                                          {"defaults", "<string>com.velmaro.corbelle</string>"}});
}

// Each link names the same controller class as its detail; only the plist name tells the panes
// apart.
std::string linkRow(const std::string& label, const std::string& plist) {
    return rowXml("PSLinkCell", label,
                  {{"detail", "<string>CRBSubPrefsListController</string>"}, {"ZKSubPrefs", "<string>" + plist + "</string>"}});
}

class Sub : public PaneFixture {
protected:
    // All plists are written before the root opens. The "Escape" row carries a path with slashes,
    // which the name check must refuse.
    void SetUp() override {
        PaneFixture::SetUp();
        writeBundleFile("Prefs.plist",
                        plistWithItems(rowXml("PSSwitchCell", "Enabled",
                                              {{"key", "<string>enabled</string>"}, {"default", "<true/>"},
                                               {"defaults", "<string>com.velmaro.corbelle</string>"}}) +
                                       linkRow("Alpha", "AlphaPane") + linkRow("Beta", "BetaPane") +
                                       linkRow("Escape", "../../../../var/mobile/Library/Preferences/x")));
        writeBundleFile("AlphaPane.plist", plistWithItems(subRows("Alpha switch", "alpha")));
        writeBundleFile("BetaPane.plist", plistWithItems(subRows("Beta switch", "beta")));
        openRoot();
    }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        // The rows are copied into a json of their own, which lives as long as the loop; a
        // reference into the temporary returned by show() would dangle.
        for (const auto& r : nlohmann::json(show()["rows"]))
            if (r["cell"] != "PSGroupCell") out.push_back(r["label"]);
        return out;
    }
};

// Going back between the two rows matters, as both links are on the root pane.
TEST_F(Sub, RowsOpenPanesOfOneClassWithTheirOwnRowsAndTitles) {
    openRow("Alpha");
    auto s = show();
    EXPECT_EQ(s["pane"], "CRBSubPrefsListController");
    EXPECT_EQ(s["titleLabel"]["text"], "Alpha");
    EXPECT_EQ(s["title"], "Alpha");
    EXPECT_EQ(labels(), std::vector<std::string>{"Alpha switch"});
    host->back();
    openRow("Beta");
    EXPECT_EQ(show()["titleLabel"]["text"], "Beta");
    EXPECT_EQ(labels(), std::vector<std::string>{"Beta switch"});
    host->set("beta", "off");
    EXPECT_EQ(row("beta")["value"], false);
}

// A sub-pane names no master switch, so the stored "enabled" must not affect its rows.
TEST_F(Sub, RowsStayEnabledWhileTheRootsMasterSwitchIsOff) {
    host->set("enabled", "off");
    host->set("enabled", "on"); // open the row while it can be tapped, then switch off underneath
    openRow("Alpha");
    // Storing directly bypasses the root pane's setter; the reloadData that follows makes the
    // visible table ask for its cells again with the new value stored.
    storeValue("enabled", ns::boolean(false));
    send<void>(send<Id>(host->topPane(), "table"), "reloadData");
    EXPECT_EQ(row("alpha")["enabled"], true);
    host->set("alpha", "off");
    EXPECT_EQ(row("alpha")["enabled"], true);
}

TEST_F(Sub, ASpecifierWithoutAPlistNameSetsTheTitleAndKeepsTheRows) {
    Id sub = openRow("Alpha");
    // This specifier has a name but no "ZKSubPrefs", so loadFromSpecifier: skips the loading and
    // only changes the title.
    Ref<ps::Specifier> plain = objc::make<ps::Specifier>();
    plain->setName(ns::str("Renamed"));
    send<void>(sub, "setSpecifier:", Id(plain));
    EXPECT_EQ(show()["titleLabel"]["text"], "Renamed");
    EXPECT_EQ(labels(), std::vector<std::string>{"Alpha switch"});
}

TEST_F(Sub, APlistNameThatIsNoPlainNameIsRefusedAndTheRowsStay) {
    Id sub = openRow("Alpha");
    // "BetaPane\0x" would read as "BetaPane" where the text ends at its NUL.
    const std::string names[] = {"../Prefs", "sub/AlphaPane", "", ".", "..", "/etc/passwd", std::string("BetaPane\0x", 10)};
    for (const std::string& bad : names) {
        SCOPED_TRACE(bad);
        Ref<ps::Specifier> s = objc::make<ps::Specifier>();
        s->setName(ns::str("Bad"));
        s->setProperty(ns::str(bad), ns::str("ZKSubPrefs"));
        send<void>(sub, "setSpecifier:", Id(s));
        EXPECT_EQ(labels(), std::vector<std::string>{"Alpha switch"});
    }
    EXPECT_NE(logText().find("refusing ZKSubPrefs ../Prefs"), std::string::npos);
    host->back();
    openRow("Escape");
    EXPECT_TRUE(labels().empty()) << "a pane opened from a refused name shows nothing of elsewhere";
}

// Only the label differs in the rewritten file, the key stays "alpha", so the new label proves
// that the plist was read again.
TEST_F(Sub, ReloadSpecifiersReadsThePlistAgain) {
    Id sub = openRow("Alpha");
    writeBundleFile("AlphaPane.plist", plistWithItems(subRows("Changed", "alpha")));
    send<void>(sub, "reloadSpecifiers");
    // The table is reloaded separately so that it shows the new rows.
    send<void>(send<Id>(sub, "table"), "reloadData");
    EXPECT_EQ(labels(), std::vector<std::string>{"Changed"});
}

} // namespace
} // namespace corbelleprefs::test

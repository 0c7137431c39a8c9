#pragma once
// Test support: one home screen per test process, on a temporary device root whose system
// version comes from SPRINGBOARD_TEST_VERSION (default 14.4.1), so the same tests run on both
// sides of 14.0 in two processes. Layouts are written as JSON in IconState.plist's own shape.
#include "FolderIcon.h"
#include "HomeScreen.h"

#include "loader/MethodHook.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace springboard::test {

namespace fs = std::filesystem;
using nlohmann::json;

inline objc::Id toPlist(const json& j) {
    if (j.is_string()) return ns::str(j.get<std::string>());
    if (j.is_boolean()) return ns::boolean(j.get<bool>());
    if (j.is_number_integer()) return ns::integer(j.get<int64_t>());
    if (j.is_array()) {
        auto a = ns::mutableArray();
        for (const json& e : j) a->add(toPlist(e));
        return a;
    }
    if (j.is_object()) {
        auto d = ns::mutableDictionary();
        for (auto& [k, v] : j.items()) d->set(k, toPlist(v));
        return d;
    }
    return nullptr;
}

// A folder dictionary; pages of bundle identifiers, or any JSON pages with folderOf.
inline json folderOf(const std::string& name, json pages) {
    return {{"listType", "folder"}, {"displayName", name}, {"iconLists", std::move(pages)}};
}
inline json folder(const std::string& name, const std::vector<std::vector<std::string>>& pages) {
    json p = json::array();
    for (const auto& page : pages) p.push_back(page);
    return folderOf(name, std::move(p));
}

struct TestDevice {
    std::unique_ptr<ns::test::TemporaryDeviceRoot> device;
    fs::path root;
    static TestDevice& get() {
        static TestDevice* d = new TestDevice();
        return *d;
    }
    static std::string version() {
        const char* v = std::getenv("SPRINGBOARD_TEST_VERSION");
        return v && *v ? v : "14.4.1";
    }
    fs::path layoutFile() const { return root / "var/mobile/Library/SpringBoard/IconState.plist"; }

private:
    // The home screen lives as long as the process, so the device does too.
    TestDevice() : device(std::make_unique<ns::test::TemporaryDeviceRoot>("springboard-test")), root(device->root()) {
        device->writeSystemVersion(version());
        std::atexit([] { get().device.reset(); });
    }
};

class HomeScreenTest : public ::testing::Test {
protected:
    HomeScreen& home = [] () -> HomeScreen& {
        TestDevice::get();
        return HomeScreen::start();
    }();

    void SetUp() override {
        fs::remove(TestDevice::get().layoutFile());
        fs::remove(TestDevice::get().layoutFile().string() + ".corrupt");
        home.reloadLayout();
    }
    void TearDown() override { home.dismissMenu(); }

    // Writes the layout file and loads it, as a home screen starting on it would.
    // Pages are given one JSON array each: {"t.a", "t.b"} is a page, never mistaken for a pair.
    void load(const std::vector<json>& pages, const json& dock = json::array()) {
        json lists = json::array();
        for (const json& p : pages) lists.push_back(p);
        json top = json::object();
        top["iconLists"] = lists;
        top["buttonBar"] = dock;
        fs::create_directories(TestDevice::get().layoutFile().parent_path());
        ASSERT_TRUE(ns::PropertyList::writeFileAtomically(TestDevice::get().layoutFile().string(), toPlist(top)));
        home.reloadLayout();
    }

    // The layout in brief: pages split by " | ", the dock after " || ", folders as Name[a b/c]
    // (folder pages split by "/"), widgets as w:identifier, apps by bundle identifier.
    static std::string brief(const IconSnapshot& icon) {
        if (icon.kind == IconSnapshot::Kind::app) return icon.bundleId;
        if (icon.kind == IconSnapshot::Kind::widget) return "w:" + icon.identifier;
        std::string s = icon.displayName + "[";
        for (size_t p = 0; p < icon.pages.size(); ++p) {
            if (p) s += "/";
            for (size_t i = 0; i < icon.pages[p].size(); ++i) s += (i ? " " : "") + brief(icon.pages[p][i]);
        }
        return s + "]";
    }
    std::string shape() const {
        const HomeScreenSnapshot d = home.snapshot();
        std::string s;
        for (size_t p = 0; p < d.pages.size(); ++p) {
            if (p) s += " | ";
            for (size_t i = 0; i < d.pages[p].size(); ++i) s += (i ? " " : "") + brief(d.pages[p][i]);
        }
        s += " ||";
        for (const IconSnapshot& i : d.dock) s += " " + brief(i);
        return s;
    }

    Ref<Folder> folderNamed(const std::string& name) const {
        for (const Ref<Folder>& f : home.root().folders())
            if (f->name() == name) return f;
        return nullptr;
    }
    Id icon(const std::string& target) const { return home.findIcon(target); }
    // An icon view standing in its list view; the list view lives as long as the fixture.
    Id iconView(const std::string& target) {
        listViews_.emplace_back();
        return home.makeIconView(home.findIcon(target), listViews_.back());
    }
    std::vector<Ref<IconListView>> listViews_;
    Id manager() const { return home.controller().iconManager(); }

    // Runs the main queue until the condition holds; false after the deadline.
    static bool runUntil(const std::function<bool()>& done) {
        return ns::RunLoop::main().runUntil(done, std::chrono::milliseconds(5000));
    }
};

// Installs a replacement for the life of a test and puts the previous implementation back.
class ScopedHook {
public:
    template <class R, class... A>
    ScopedHook(const char* cls, const char* selector, R (*replacement)(objc::Object*, objc::Sel, A...),
               R (**previous)(objc::Object*, objc::Sel, A...), bool classLevel = false)
        : cls_(classLevel ? objc::getClass(cls)->metaClass() : objc::getClass(cls)), selector_(selector),
          sig_(objc::signatureOf<R, A...>()) {
        loader::hookMessage(cls_, selector, replacement, previous);
        prev_ = reinterpret_cast<objc::Imp>(*previous);
    }
    ~ScopedHook() {
        objc::Imp ignored = nullptr;
        loader::hookMessage(cls_, objc::sel(selector_), prev_, &ignored, sig_);
    }

private:
    objc::Class* cls_;
    const char* selector_;
    objc::SigId sig_;
    objc::Imp prev_ = nullptr;
};

} // namespace springboard::test

// The simsystemfiles module (see DeviceSystemFiles.h): the device's system files written with the
// platform's property lists, and its stock layout as the home screen defines it.
#include "sim/simdevice/DeviceSystemFiles.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "springboard/AppCatalog.h"
#include "springboard/ApplicationIcon.h"
#include "springboard/DefaultLayout.h"
#include "springboard/Folder.h"
#include "springboard/FolderIcon.h"
#include "springboard/HomeScreenRelease.h"
#include "springboard/Icon.h"
#include "springboard/IconState.h"
#include "springboard/ShortcutItem.h"
#include "springboard/WidgetIcon.h"
#include "uikit/DeviceModel.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An error from creating the folder is not checked here: the write that follows then fails and
// reports the path.
void writePlist(const std::string& path, const objc::Id& value, bool xml) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!ns::PropertyList::writeFileAtomically(path, value, xml)) throw std::runtime_error("cannot write " + path);
}

// Each write method builds its property list in memory and hands it to writePlist();
// installLayout() instead copies the given file's bytes once they have decoded as a layout. The
// object has no fields, so the methods can be called in any order. Failures are thrown as
// std::runtime_error, which simdevice catches across the module boundary by the shared base
// interface's contract.
class SystemFiles final : public sim::DeviceSystemFiles {
public:
    void writeSystemVersion(const std::string& path, const std::string& version, const std::string& build) override {
        writePlist(path,
                   ns::dictionary({{"ProductVersion", ns::str(version)},
                                   {"ProductName", ns::str("iPhone OS")},
                                   {"ProductBuildVersion", ns::str(build)}}),
                   true);
    }

    void writeDeviceDescription(const std::string& path, const std::string& model) override {
        // The lookup gives null for a name it does not know, so the model is checked before
        // anything is written.
        const ui::DeviceModel* m = ui::DeviceModel::named(model);
        if (!m) throw std::runtime_error("unknown model \"" + model + "\"");
        writePlist(path,
                   ns::dictionary({{"Model", ns::str(m->identifier)},
                                   {"ProductType", ns::str(m->productType)},
                                   {"DeviceName", ns::str(m->name)}}),
                   true);
    }
    void writeLocale(const std::string& path, const Locale& locale) override {
        std::vector<objc::Id> languages;
        for (const auto& l : locale.languages) languages.push_back(ns::str(l));
        // Other keys of the domain stay as they are.
        auto existing = ns::PropertyList::readFile(path);
        // Starts from the entries already in the file, or empty where it holds no dictionary. Only
        // the two locale keys are then replaced.
        ns::Dictionary::Map map;
        if (auto dict = objc::cast<ns::Dictionary>(existing.value)) map = dict->entries();
        map["AppleLocale"] = ns::str(locale.locale);
        map["AppleLanguages"] = ns::array(languages);
        writePlist(path, ns::dictionary(map), false);
    }

    Locale readLocale(const std::string& path) override {
        Locale out;
        auto dict = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(path).value);
        if (!dict) return out;
        out.locale = ns::text(dict->objectForKey("AppleLocale"));
        // A missing or differently typed list leaves languages empty, and entries without text are
        // dropped, so the result holds no empty language.
        if (auto languages = objc::cast<ns::Array>(dict->objectForKey("AppleLanguages")))
            for (size_t i = 0; i < languages->count(); ++i)
                if (auto s = ns::text(languages->objectAt(i)); !s.empty()) out.languages.push_back(s);
        return out;
    }

    void writeStockLayout(const std::string& path, const std::string& systemVersion, const std::string& model) override {
        const ui::DeviceModel* m = ui::DeviceModel::named(model);
        // An unknown model is no error here, unlike in writeDeviceDescription(): it counts as a
        // phone.
        const bool pad = m && m->idiom == ui::DeviceModel::Idiom::pad;
        const auto release = springboard::HomeScreenRelease::of(systemVersion, pad);
        writePlist(path, springboard::DefaultLayout::plist(systemVersion, release.widgetsAmongIcons), false);
    }

    void writeStockApps(const std::string& applicationsDir) override {
        for (const springboard::AppInfo& app : springboard::AppCatalog::stockApps()) {
            // The bundle is named after the last part of its identifier: "com.example.notes" gives
            // "notes.app". Without a dot, rfind returns npos, and npos + 1 wraps to 0, which keeps
            // the whole identifier.
            const std::string name = app.bundleId.substr(app.bundleId.rfind('.') + 1);
            const std::string bundle = applicationsDir + "/" + name + ".app";
            std::error_code ec;
            fs::create_directories(bundle, ec);
            // A folder that already exists sets no error, so writing into an existing applications
            // folder works.
            if (ec) throw std::runtime_error("cannot create " + bundle + ": " + ec.message());
            writePlist(bundle + "/Info.plist", springboard::AppCatalog::infoPlist(app), false);
        }
    }

    void installLayout(const std::string& from, const std::string& path, const std::string& systemVersion) override {
        auto read = ns::PropertyList::readFile(from);
        // A missing file is told apart from an unreadable one first, so that each gets its own
        // message.
        if (read.missing) throw std::runtime_error("no such layout file: " + from);
        if (!read.error.empty()) throw std::runtime_error(from + " is no property list the platform reads: " + read.error);
        // The icons a layout decodes into are the home screen's classes, registered as it does.
        static std::once_flag registered;
        // Registration happens once per process, and the systemVersion of the first call decides
        // the form Icon is registered in. It has to come before the decode below, which creates
        // objects of these classes.
        std::call_once(registered, [&] {
            const bool modern = springboard::DefaultLayout::isModern(systemVersion);
            springboard::ShortcutItem::registerClass();
            springboard::Icon::registerClass(modern);
            springboard::ApplicationIcon::registerClass();
            springboard::FolderIcon::registerClass();
            springboard::WidgetIcon::registerClass();
            springboard::Folder::registerClass();
        });
        springboard::IconState::Layout layout;
        std::string why;
        // Decoding serves as the check: its result is not what gets written, but a file that fails
        // here never reaches the device.
        if (!springboard::IconState::decode(read.value, springboard::AppCatalog(), springboard::DefaultLayout::isModern(systemVersion),
                                            layout, why))
            throw std::runtime_error(from + " is no home-screen layout: " + why);
        // A decoded folder and its icons refer to each other; like the home screen, which keeps its
        // layout for its life, this process keeps what it decoded until it ends.
        static auto* decoded = new std::vector<springboard::IconState::Layout>();
        decoded->push_back(std::move(layout));
        // As given, so that keys the home screen does not use stay in it.
        std::ifstream in(from, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        // The temporary file lies in the target's own folder, so the rename stays within one file
        // system and replaces the old layout in one step. A reader finds either the old file or
        // the complete new one.
        const std::string tmp = path + ".installing";
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closing flushes the last bytes, so a full disk shows in the stream's state before it is
        // tested.
        out.close();
        // The comma expression renames and then yields ec. A failed write short-circuits it, so an
        // incomplete file is never moved into place; either failure removes the temporary file.
        if (!out || (fs::rename(tmp, path, ec), ec)) {
            fs::remove(tmp, ec);
            throw std::runtime_error("cannot write " + path);
        }
    }
};

} // namespace

// C linkage keeps the name unmangled and default visibility exports it, both of which dlsym needs
// to find it. The object is a static of the module, so callers must not delete it.
extern "C" __attribute__((visibility("default"))) sim::DeviceSystemFiles* simDeviceSystemFiles() {
    static SystemFiles files;
    return &files;
}

/*
 * Appends a list of icons to the caller's string as a JSON array, going down into each folder's
 * pages by recursion, so the nesting of the text follows that of the folders. It must stay equal
 * to what ScreenJson::appendList writes from snapshots.
 */
#include "LayoutText.h"

#include "sim/screenjson/ScreenJson.h"

#include "springboard/ApplicationIcon.h"
#include "springboard/FolderIcon.h"

#include <typeinfo>

namespace sim {

void LayoutText::appendList(std::string& out, const springboard::Folder::List& icons) {
    out += '[';
    for (size_t n = 0; n < icons.size(); ++n) {
        if (n) out += ',';
        const springboard::Icon& icon = *icons[n];
        // By exact class: a subclass may show itself otherwise (its own snapshot).
        const std::type_info& type = typeid(icon);
        if (type == typeid(springboard::ApplicationIcon)) {
            const auto& app = static_cast<const springboard::ApplicationIcon&>(icon);
            ScreenJson::appendApp(out, app.bundleId(), app.displayName());
        } else if (type == typeid(springboard::FolderIcon)) {
            const auto& folder = static_cast<const springboard::FolderIcon&>(icon).folder();
            // An icon without a folder is written with an empty name and no pages, and is still
            // closed below.
            ScreenJson::appendFolderStart(out, folder ? folder->name() : std::string());
            if (folder)
                for (size_t p = 0; p < folder->lists().size(); ++p) {
                    // Two pages come out as "[...],[...]": the comma goes before p = 1 only.
                    if (p) out += ',';
                    appendList(out, folder->lists()[p]);
                }
            ScreenJson::appendFolderEnd(out);
        } else {
            ScreenJson::appendIcon(out, icon.snapshot());
        }
    }
    out += ']';
}

} // namespace sim

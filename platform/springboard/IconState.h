#pragma once
// The home-screen layout in the platform's IconState.plist form, both ways:
//   { buttonBar = ( <item>, … );                       the dock
//     iconLists = ( ( <item>, … ), … ); }               the pages
// where an item is an app's bundle identifier, a folder dictionary (listType = folder,
// displayName, iconLists: the folder's own pages) or, from 14.0, a widget dictionary
// (elementType = widget, gridSize = small/medium/large, widgetIdentifier,
// containerBundleIdentifier).
//
// From 14.0 a page may also hold a widget stack (iconType = custom, elements: its widgets),
// shown as one widget tile of the stack's gridSize. Every key and item the home screen does not
// use is written back unchanged: the top level's other keys (ignored, today, displayName, …),
// folders' other keys (uniqueIdentifier, listUniqueIdentifiers, defaultDisplayName, …), widgets
// and stacks whole, and items of kinds it does not show, at their place; a page (or folder page)
// holding only such items stays a page of its own, not shown. Installed apps the file
// does not name (nor hides in `ignored`) are placed at the end of the last page.
//
// Decoding forgives what it can: entries of the wrong type are skipped, an app listed twice
// stands only where it is first met, folders inside folders give up their apps to the outer
// folder, an empty folder is dropped, overfull pages spill onto the next page and a dock of more
// than four icons spills onto the pages. Only a value that is no layout at all is refused.
#include "AppCatalog.h"
#include "IconStateWriter.h"
#include "RootFolder.h"

#include <string>
#include <vector>

namespace springboard {

class IconState {
public:
    struct Layout {
        std::vector<Folder::List> pages;
        Folder::List dock;
        Id top;                               // the file's dictionary, for the keys kept
        std::vector<Folder::KeptItem> kept;   // items of the pages and dock not shown
        std::vector<Folder::KeptList> keptPages; // pages holding only such items
    };

    // False, with a reason, when the value is not a layout (not a dictionary, or without an
    // iconLists array). Widgets are read only when `widgets` is true (14.0 and later).
    static bool decode(const Id& plist, const AppCatalog& catalog, bool widgets, Layout& out, std::string& error);
    static Id encode(const RootFolder& root);
    // The layout as a binary property list, byte for byte what PropertyList::serialize makes of
    // encode(root), written straight from the home screen's model; empty, with a reason, when
    // the writer would refuse it (a folder's name holding a NUL character, say). Each page and
    // the dock are written again as `last` says the last list of this encoder wrote them, while
    // nothing of them changed, and `last` is brought up to date (IconStateWriter holds both; the
    // encoder must be clear()ed first).
    static std::string encodeBinary(const RootFolder& root, ns::BinaryPropertyListEncoder& encoder,
                                    IconStateWriter::Written& last, std::string& error);
};

} // namespace springboard

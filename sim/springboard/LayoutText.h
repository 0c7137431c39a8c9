#pragma once
// A list of the home screen's icons (a page, the dock) as the text ScreenJson::appendList makes
// of their snapshots, written straight from the icons: the whole layout that a boot reports to the
// screen holds tens of thousands of them, and a snapshot of each would copy every name and id
// only to write them once. Icons of another class than the home screen's own are written from
// their snapshots. Main thread only.
#include "springboard/Folder.h"

#include <string>

namespace sim {

class LayoutText {
public:
    static void appendList(std::string& out, const springboard::Folder::List& icons);
};

} // namespace sim

#pragma once
// SBRootFolder: the home screen itself. Its lists are the pages (24 cells each) and it has the
// dock (4 icons). It finds any icon, on the pages, in the dock or inside a folder standing there.
//
// insertIcon:atIndexPath:options: takes the index path BY REFERENCE (objc::Id*) and an unsigned
// options value (uint64_t); it writes back where the icon ended up. The index path is checked as
// the platform's lists check it: the page (section) is one of the pages or the one just past the
// last (which makes a new last page), the row is at most the page's count (inserting at the end),
// and anything else, negative values too (read as the unsigned index they become), raises
// NSRangeException with nothing moved. A full page pushes its last icon onto the next.
#include "Folder.h"

#include <functional>

namespace springboard {

class RootFolder : public Folder {
public:
    static constexpr size_t iconsPerPage = 24;
    static constexpr size_t iconsInDock = 4;

    ~RootFolder() override;

    static void registerClass();
    static Ref<RootFolder> make();

    size_t listCapacity() const override { return iconsPerPage; }
    uint64_t maxIconCountInLists() const { return iconsPerPage; }

    const List& dock() const { return dock_; }
    // Replaces pages and dock at once (a layout read from the file); the folder keeps its identity.
    void replaceContents(std::vector<List> pages, List dock);
    // A kept item's list for the dock (see Folder::KeptItem).
    static constexpr size_t dockList = SIZE_MAX;

    // Where the icon stands anywhere on the home screen; empty when it stands nowhere.
    IconPlace locate(const objc::Object* icon) const;
    // Takes the icon out of wherever it stands; the folder it left (root or another) is returned
    // and the caller applies the folder rules. Lists emptied here are kept until normalize().
    Folder* take(const objc::Object* icon);
    bool remove(const objc::Object* icon) override;
    // Puts the icon into the page cell or dock slot that `place` names (a place in this folder).
    void putAt(const IconPlace& place, Ref<Icon> icon);
    // The first page with room for the icon, or a new last page.
    void placeAtFirstFreeSlot(Ref<Icon> icon) { append(std::move(icon)); }
    // Folders standing on the pages and in the dock, pages first.
    std::vector<Ref<Folder>> folders() const;

    Id insertIcon(Id icon, Id* indexPath, uint64_t options);

    // Called after an icon left a folder other than the root (set by the icon manager, which
    // applies the host's folder rules).
    std::function<void(Folder*)> onIconLeftFolder;

private:
    List dock_;
};

} // namespace springboard

#pragma once
// SBFolder: a named folder whose icons stand on pages ("lists") of nine. A folder and its
// folder icon hold each other; the cycle is broken by detach() when the folder leaves the home
// screen, after which its icon answers none (so a caller still holding the folder can ask it
// things, but nothing moves into it).
#include "Icon.h"

#include "foundation/String.h"

#include <optional>
#include <vector>

namespace springboard {

class FolderIcon;

// Where an icon stands: in which folder (the root folder for pages and dock), in which list
// (a page) or the dock, and at which index.
struct IconPlace {
    class Folder* folder = nullptr;
    bool dock = false;
    size_t list = 0;
    size_t index = 0;
    explicit operator bool() const { return folder != nullptr; }
};

class Folder : public objc::Object {
public:
    using List = std::vector<Ref<Icon>>;
    static constexpr size_t iconsPerList = 9;

    Folder();
    ~Folder() override;

    static void registerClass();
    // A new folder with its own icon.
    static Ref<Folder> make(std::string name);

    // The same string object until the name changes, as the platform's property answers it.
    Id displayName() const { return name_; }
    // None stores the empty name; the name is kept exactly as given otherwise.
    void setDisplayName(Id name);
    const std::string& name() const;
    // The folder's own icon; none once the folder has left the home screen.
    Id icon() const { return icon_; }
    Ref<FolderIcon> folderIcon() const;
    void detach() { icon_ = nullptr; }

    virtual size_t listCapacity() const { return iconsPerList; }
    const std::vector<List>& lists() const { return lists_; }
    void setLists(std::vector<List> lists);
    // The lists as an array of arrays of icons (a snapshot).
    Id listsObject() const;

    // Every icon of the folder's own lists, first list first.
    std::vector<Ref<Icon>> icons() const;
    size_t iconCount() const;
    // Where the icon stands in this folder's own lists (not inside folders held here).
    std::optional<IconPlace> find(const objc::Object* icon) const;
    // Takes the icon out of this folder's own lists; empty lists are kept until normalize().
    virtual bool remove(const objc::Object* icon);
    // Puts the icon at the first place with room, on a new last list when every list is full.
    void append(Ref<Icon> icon);
    // Pushes icons past a list's capacity onto the next list and drops empty lists. The kept items
    // follow their lists; those of a dropped list stay together as a kept list in its place.
    void normalize();

    static int slotsOf(const List& list);

    // Items of the layout file that the home screen does not show (kinds it does not know, or
    // widgets before 14.0), kept to be written back where they stood: the list (page) and the
    // index among that list's items in the file. Moves of other icons never touch them.
    struct KeptItem {
        size_t list = 0;
        size_t index = 0;
        Id item;
    };
    const std::vector<KeptItem>& keptItems() const { return kept_; }
    void setKeptItems(std::vector<KeptItem> items);
    // A list (page) of the file on which the home screen shows nothing, only kept items: written
    // back whole as its own list, before the list it preceded (`before`; at the end when that is
    // past the last list). Never shown, so never filled.
    struct KeptList {
        size_t before = 0;
        Id items; // the file's items, an array
    };
    const std::vector<KeptList>& keptLists() const { return keptLists_; }
    void setKeptLists(std::vector<KeptList> lists);
    // The keys of the folder's dictionary in the layout file that the home screen does not write
    // itself (identifiers, defaultDisplayName, …), written back from it; none for a folder made
    // here or one whose dictionary held no others.
    const Id& source() const { return source_; }
    void setSource(Id dictionary);

    // Changes with every change of what the layout file holds of the folder (its name, lists,
    // kept items and lists, source); never the same for two states, of this folder or another,
    // so what was written of the folder is current while the version it was written at is.
    uint64_t version() const { return version_; }
    // The newest version given to any folder: while it stays the same, no folder of the home
    // screen changed, the root's pages and dock included.
    static uint64_t latestVersion();

protected:
    // Every change to what the folder holds goes through here.
    void changed();
    // An icon comes into this folder's lists (or the root's dock), or leaves them.
    void adopt(const Ref<Icon>& icon) { icon->standsIn_ = this; }
    void release(const Ref<Icon>& icon) {
        if (icon && icon->standsIn_ == this) icon->standsIn_ = nullptr;
    }
    // Moves the kept items and lists along with a normalize(): newIndex[i] is old list i's new
    // index (SIZE_MAX: dropped), listsBefore[i] the number of new lists made from those before i.
    void followLists(const std::vector<size_t>& newIndex, const std::vector<size_t>& listsBefore);
    // Whether normalize() would leave everything as it is.
    bool isNormal() const;

    Ref<ns::String> name_; // none only in a folder not made by make()
    Id icon_; // the FolderIcon
    std::vector<List> lists_;
    std::vector<KeptItem> kept_;
    std::vector<KeptList> keptLists_;
    Id source_;
    uint64_t version_;
    // The version normalize() last left; normalize() has nothing to do while it is current.
    uint64_t normalizedAt_ = 0;
};

} // namespace springboard

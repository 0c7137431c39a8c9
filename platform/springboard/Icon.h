#pragma once
// SBIcon: the base of everything that stands on a page, in the dock or in a folder.
// The root folder finds where an icon stands (see RootFolder::locate); the icon keeps only the
// folder that last took it in, as a hint that the folders keep current.
#include "IconSnapshot.h"

#include "objc/objc.h"

#include <string>

namespace springboard {

using objc::Id;
using objc::Ref;

class Folder;

class Icon : public objc::Object {
public:
    // Below 14.0 icons answer parentFolderIcon.
    static void registerClass(bool modern);

    virtual std::string name() const = 0;
    Id displayName() const;
    // The folder icon of the folder holding this icon; the root folder's icon on the pages and
    // in the dock; none when the icon stands nowhere.
    Id parentFolderIcon() const;
    // Grid cells the icon covers on a page (apps and folders one, widgets more).
    virtual int slots() const { return 1; }
    // What drivers see of the icon.
    virtual IconSnapshot snapshot() const = 0;

    // The folder whose lists (or dock) took the icon in last and still hold it, as far as the
    // folders know; none when it stands nowhere. Set only by Folder; a hint, checked by locate.
    const Folder* standsIn() const { return standsIn_; }

private:
    friend class Folder;
    const Folder* standsIn_ = nullptr;
};

} // namespace springboard

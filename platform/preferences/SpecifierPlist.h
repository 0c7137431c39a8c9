#pragma once
// Specifier plists: { items = ( { cell = PSSwitchCell; label = …; key = …; … }, … ); title = …; }
// read into PSSpecifier objects. Every entry of a row goes into its specifier's properties; the
// framework also takes from it the name ("label"), the kind ("cell"), the class a link row opens
// ("detail", looked up by name), a row's action ("action") and a selection list's choices
// ("validValues" with "validTitles" and "shortTitles", titles localized). Rows that show a value
// get the target's readPreferenceValue: and setPreferenceValue:specifier: as getter and setter.
//
// Bad input never stops the caller: a file that is missing, unreadable or not a property list,
// or whose top level is not a dictionary with an "items" array, gives no specifiers; an item
// that is not a dictionary is skipped; a row without "cell", with "PSTableCell" (the plain cell)
// or with a kind the framework does not know, is a plain static text row. Each problem is written
// to the system log; an unknown kind once per process.
#include "objc/objc.h"

#include <functional>
#include <string>
#include <string_view>

namespace ps {

using objc::Id;

class SpecifierPlist {
public:
    struct Result {
        Id specifiers; // NSMutableArray of PSSpecifier, never none
        Id title;      // the plist's "title", or none
        std::string error; // why nothing was loaded; empty when the file was read
    };

    // A plist name is a plain file name without extension: not empty, no "/", not "." or "..",
    // no NUL. Anything else could reach outside the bundle and is refused.
    static bool isPlainName(std::string_view name);

    // Turns a label, title or footer of the plist into the text shown (none: shown as written).
    using Localizer = std::function<Id(const Id&)>;

    // Loads "<bundle>/<name>.plist" (a device path, resolved under the device root), in any
    // property-list form. Labels, titles and footers are localized from the bundle's strings
    // table of the same name ("<name>.strings") for the device's language.
    static Result load(const std::string& bundleDevicePath, const Id& name, const Id& target);
    // The same from an already parsed value; for tests and for callers with their own source.
    static Result fromValue(const Id& value, const Id& target, const Localizer& localize = {});
};

} // namespace ps

/*
 * Turns a plist in a bundle into specifiers in two stages. load checks the name, resolves and
 * reads the file and prepares a localizer from the bundle's strings; fromValue then walks the
 * parsed value and needs no file. Both report failure through the result's error text beside an
 * empty array, so callers can use the list without a check. Problems inside a single row are
 * logged and the remaining rows are still read.
 */
#include "SpecifierPlist.h"

#include "Specifier.h"

#include "foundation/Array.h"
#include "foundation/Bundle.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <set>

namespace ps {

namespace {
// A cell kind the framework lacks is told once per process, however many rows and panes use it.
void logUnknownCellOnce(const Id& cell) {
    static std::set<std::string> told; // main thread only, as the framework
    // insert reports whether the name was new, so the test and the remembering are one step.
    if (told.insert(ns::text(cell)).second)
        ns::NSLog("specifier plist: cell %@ is not a kind this framework has; its rows are drawn as plain rows", cell);
}

// The result is as long as the input, since titles pair with values by position. Something that is
// not an array gives none.
Id localizedList(const Id& list, const std::function<Id(const Id&)>& localized) {
    auto a = objc::cast<ns::Array>(list);
    if (!a) return nullptr;
    auto out = ns::mutableArray();
    for (const Id& item : a->items()) out->add(localized(item));
    return out;
}
} // namespace

bool SpecifierPlist::isPlainName(std::string_view name) {
    // string_view can carry a NUL in its middle, where a C file call would end the path and open
    // another file than the one checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

SpecifierPlist::Result SpecifierPlist::load(const std::string& bundle, const Id& name, const Id& target) {
    Result empty{ns::mutableArray(), nullptr, {}};
    // Logs the reason and returns the empty result with it, so that each check below is a single
    // line.
    auto fail = [&](std::string why) {
        empty.error = std::move(why);
        ns::NSLog("loadSpecifiersFromPlistName: %@: %s", name, empty.error);
        return empty;
    };
    if (!objc::cast<ns::String>(name)) return fail("the plist name is not a string");
    const std::string plain = ns::text(name);
    // Must come before the path is put together: a name such as "../Prefs" would otherwise leave
    // the bundle.
    if (!isPlainName(plain)) return fail("refused: a plist name is a plain file name inside the bundle");
    if (bundle.empty()) return fail("the controller has no bundle");
    const std::string host = ns::DeviceRoot::resolve(bundle + "/" + plain + ".plist");
    if (host.empty()) return fail("the bundle path is not a device path");
    auto read = ns::PropertyList::readFile(host);
    // Asked before the value, which is none in this case too, so that the log tells an absent file
    // from a broken one.
    if (read.missing) return fail("no such plist in " + bundle);
    if (!read.value) return fail("unreadable plist: " + read.error);
    // Labels, titles and footers in the device's language, from the strings table named like the
    // plist ("Prefs.plist" -> Prefs.strings in the bundle's chosen .lproj).
    Ref<ns::Bundle> strings = ns::Bundle::withPath(bundle);
    Localizer localize = [&](const Id& text) -> Id {
        if (!strings || !objc::cast<ns::String>(text)) return text;
        // The text is both the key and the fallback, so an untranslated label is shown as written.
        return strings->localizedString(text, text, name);
    };
    Result r = fromValue(read.value, target, localize);
    // fromValue returns its top-level error without logging it, so it is logged here, where the
    // plist's name is known.
    if (!r.error.empty()) ns::NSLog("loadSpecifiersFromPlistName: %@: %s", name, r.error);
    return r;
}

SpecifierPlist::Result SpecifierPlist::fromValue(const Id& value, const Id& target, const Localizer& localize) {
    auto localized = [&](const Id& text) { return localize ? localize(text) : text; };
    auto list = ns::mutableArray();
    // The result shares the list, so rows added further down appear in it.
    Result r{list, nullptr, {}};
    auto top = objc::cast<ns::Dictionary>(value);
    auto items = top ? objc::cast<ns::Array>(top->objectForKey("items")) : Ref<ns::Array>();
    if (!items) {
        r.error = "the plist is not a dictionary with an \"items\" array";
        return r;
    }
    if (Id title = top->objectForKey("title"); objc::cast<ns::String>(title)) r.title = localized(title);

    size_t index = 0;
    for (const Id& item : items->items()) {
        // Counted before the type check, so the number in the log is the item's place in the
        // plist, from 1, even after skipped items.
        ++index;
        auto row = objc::cast<ns::Dictionary>(item);
        if (!row) {
            ns::NSLog("specifier plist: item %d is not a dictionary; skipped", int64_t(index));
            continue;
        }
        Ref<Specifier> s = objc::make<Specifier>();
        // Entries the framework does not use are copied too. "validTitles" and "shortTitles" stay
        // untranslated in the properties; their localized copies go to setValues below.
        for (const auto& [k, v] : row->entries())
            s->setProperty(k == "label" || k == "footerText" || k == "title" ? localized(v) : v, ns::str(k));
        int64_t type = PSStaticTextCell;
        if (Id cell = row->objectForKey("cell"); objc::cast<ns::String>(cell)) {
            // "PSTableCell" names the plain cell itself: a row with a label (and maybe an action).
            type = ns::text(cell) == "PSTableCell" ? PSStaticTextCell : Specifier::cellTypeFromName(ns::text(cell));
            if (type < 0) {
                logUnknownCellOnce(cell);
                type = PSStaticTextCell;
            }
        }
        s->setCellType(type);
        // Reads the label as written, not the copy in the properties, which is already localized
        // and would be looked up a second time.
        if (Id label = row->objectForKey("label"); objc::cast<ns::String>(label)) s->setName(localized(label));
        s->setTarget(target);
        if (Specifier::showsValue(type))
            s->setAccessors(objc::sel("setPreferenceValue:specifier:"), objc::sel("readPreferenceValue:"));
        // With an unknown class the row is kept, just without a pane to open.
        if (Id detail = row->objectForKey("detail"); objc::cast<ns::String>(detail)) {
            if (objc::Class* cls = objc::getClass(ns::text(detail))) s->setDetailControllerClass(Id(cls));
            else ns::NSLog("specifier plist: item %d opens unknown class %@", int64_t(index), detail);
        }
        // Titles are looked at only when there is an array of values. A count mismatch is logged,
        // yet the lists are kept whole: the positions that have both still work.
        if (Id values = row->objectForKey("validValues"); objc::cast<ns::Array>(values)) {
            Id titles = row->objectForKey("validTitles");
            auto t = objc::cast<ns::Array>(titles);
            if (!t || t->count() != objc::cast<ns::Array>(values)->count())
                ns::NSLog("specifier plist: item %d has %d validValues but %d validTitles; values without a title are "
                          "not offered", int64_t(index), int64_t(objc::cast<ns::Array>(values)->count()),
                          int64_t(t ? t->count() : 0));
            s->setValues(values, localizedList(titles, localized), localizedList(row->objectForKey("shortTitles"), localized));
        }
        // An empty action is treated like none, so the row keeps its null selector.
        if (Id action = row->objectForKey("action"); objc::cast<ns::String>(action) && !ns::text(action).empty())
            s->setAction(objc::sel(ns::text(action)));
        list->add(s);
    }
    return r;
}

} // namespace ps

#include "Host.h"

namespace corbelleprefs::host {

using rt::send;
using rt::sel;

void keep(Id& slot, Id value) { take(slot, rt::retain(value)); }
void take(Id& slot, Id owned) {
    Id before = slot;
    slot = owned;
    rt::release(before);
}

Id str(const char* utf8) { return rt::string(utf8); }

bool isText(Id object, const char* utf8) {
    return isKind(object, "NSString") && send<bool, Id>(object, sel("isEqualToString:"), str(utf8));
}

Id property(Id specifier, const char* key) { return send<Id, Id>(specifier, sel("propertyForKey:"), str(key)); }

Id propertiesEntry(Id specifier, const char* key) {
    return send<Id, Id>(send<Id>(specifier, sel("properties")), sel("objectForKey:"), str(key));
}

int64_t cellType(Id specifier) { return send<int64_t>(specifier, sel("cellType")); }
Id name(Id specifier) { return send<Id>(specifier, sel("name")); }

bool boolValue(Id value) {
    if (!isKind(value, "NSNumber") && !isKind(value, "NSString")) return false;
    return send<bool>(value, sel("boolValue"));
}
Id boolean(bool value) { return send<Id, bool>(rt::getClass("NSNumber"), sel("numberWithBool:"), value); }

Id preferencesFor(const char* domain) {
    return send<Id, Id>(rt::getClass("HBPreferences"), sel("preferencesForIdentifier:"), str(domain));
}
Id storeObject(Id store, Id key) {
    if (!isKind(key, "NSString")) return nullptr;
    return send<Id, Id>(store, sel("objectForKey:"), key);
}
void storeSet(Id store, Id value, Id key) {
    if (isKind(key, "NSString")) send<void, Id, Id>(store, sel("setObject:forKey:"), value, key);
}
void storeSynchronize(Id store) { send<bool>(store, sel("synchronize")); }

Id table(Id pane) { return send<Id>(pane, sel("table")); }
Id specifierAtIndexPath(Id pane, Id indexPath) { return send<Id, Id>(pane, sel("specifierAtIndexPath:"), indexPath); }
Id specifierAtIndex(Id pane, int64_t index) { return send<Id, int64_t>(pane, sel("specifierAtIndex:"), index); }
Id specifiersInGroup(Id pane, int64_t group) { return send<Id, int64_t>(pane, sel("specifiersInGroup:"), group); }
Id indexPathForSpecifier(Id pane, Id specifier) { return send<Id, Id>(pane, sel("indexPathForSpecifier:"), specifier); }
Id loadSpecifiers(Id pane, Id plistName) {
    return send<Id, Id, Id>(pane, sel("loadSpecifiersFromPlistName:target:"), plistName, pane);
}
Id navigationItem(Id controller) { return send<Id>(controller, sel("navigationItem")); }
Id navigationController(Id controller) { return send<Id>(controller, sel("navigationController")); }

namespace {
// Where `_specifiers` lies in a list controller: found once, by the runtime's description of the
// host's class. -1 when the class is not loaded or has no such object variable.
ptrdiff_t specifiersOffset() {
    static intptr_t once = 0;
    static ptrdiff_t offset = -1;
    rt::dispatchOnce(
        &once,
        [](void*) {
            rt::Class cls = rt::getClass("PSListController");
            if (rt::ivarHoldsObject(cls, "_specifiers")) offset = rt::ivarOffset(cls, "_specifiers");
        },
        nullptr);
    return offset;
}
} // namespace

Id specifiersOf(Id pane) {
    const ptrdiff_t at = specifiersOffset();
    return pane && at >= 0 ? rt::ivar<Id>(pane, at) : nullptr;
}

void setSpecifiersOf(Id pane, Id specifiers) {
    const ptrdiff_t at = specifiersOffset();
    if (!pane || at < 0) return;
    keep(rt::ivar<Id>(pane, at), specifiers);
}

Id cellAt(Id table, Id indexPath) { return send<Id, Id>(table, sel("cellForRowAtIndexPath:"), indexPath); }
Id visibleIndexPaths(Id table) { return send<Id>(table, sel("indexPathsForVisibleRows")); }
void reloadRows(Id table, Id indexPaths, int64_t animation) {
    send<void, Id, int64_t>(table, sel("reloadRowsAtIndexPaths:withRowAnimation:"), indexPaths, animation);
}
int64_t row(Id indexPath) { return send<int64_t>(indexPath, sel("row")); }
int64_t section(Id indexPath) { return send<int64_t>(indexPath, sel("section")); }
bool isKind(Id object, const char* className) { return rt::isKindOf(object, rt::getClass(className)); }

uint64_t count(Id list) { return send<uint64_t>(list, sel("count")); }
Id objectAt(Id list, uint64_t index) { return send<Id, uint64_t>(list, sel("objectAtIndex:"), index); }
bool contains(Id list, Id object) { return send<bool, Id>(list, sel("containsObject:"), object); }
void addObject(Id list, Id object) { send<void, Id>(list, sel("addObject:"), object); }
void removeObject(Id list, Id object) { send<void, Id>(list, sel("removeObject:"), object); }

Id newObject(const char* className) { return send<Id>(rt::getClass(className), sel("new")); }
Id newViewWithFrame(const char* className, rt::Rect frame) {
    return send<Id, rt::Rect>(send<Id>(rt::getClass(className), sel("alloc")), sel("initWithFrame:"), frame);
}
rt::Rect frameOf(Id view) { return send<rt::Rect>(view, sel("frame")); }
void setFrame(Id view, rt::Rect frame) { send<void, rt::Rect>(view, sel("setFrame:"), frame); }
void setAlpha(Id view, double alpha) { send<void, double>(view, sel("setAlpha:"), alpha); }
void addSubview(Id view, Id subview) { send<void, Id>(view, sel("addSubview:"), subview); }

void activate(std::initializer_list<EdgeConstraint> constraints) {
    Id list = newObject("NSMutableArray");
    for (const EdgeConstraint& c : constraints) {
        Id a = send<Id>(c.first, sel(c.firstEdge));
        Id b = send<Id>(c.second, sel(c.secondEdge));
        if (Id made = send<Id, Id, double>(a, sel("constraintEqualToAnchor:constant:"), b, c.constant)) addObject(list, made);
    }
    send<void, Id>(rt::getClass("NSLayoutConstraint"), sel("activateConstraints:"), list);
    rt::release(list);
}

Id color(double r, double g, double b, double a) {
    return send<Id, double, double, double, double>(rt::getClass("UIColor"), sel("colorWithRed:green:blue:alpha:"), r, g, b, a);
}
Id colorWhite(double white, double alpha) {
    return send<Id, double, double>(rt::getClass("UIColor"), sel("colorWithWhite:alpha:"), white, alpha);
}
Id boldSystemFont(double size) { return send<Id, double>(rt::getClass("UIFont"), sel("boldSystemFontOfSize:"), size); }
Id imageAt(const char* devicePath) {
    return send<Id, Id>(rt::getClass("UIImage"), sel("imageWithContentsOfFile:"), str(devicePath));
}
void animate(double duration, rt::Block<void()> changes) {
    send<void, double, rt::Block<void()>>(rt::getClass("UIView"), sel("animateWithDuration:animations:"), duration, changes);
}

void postDarwinNotification(Id name) {
    if (isKind(name, "NSString")) rt::notifyPost(rt::utf8(name));
}

bool fileExists(const char* devicePath) {
    Id files = send<Id>(rt::getClass("NSFileManager"), sel("defaultManager"));
    return send<bool, Id>(files, sel("fileExistsAtPath:"), str(devicePath));
}

void launchTask(const char* devicePath, std::initializer_list<const char*> arguments) {
    Id task = newObject("NSTask");
    send<void, Id>(task, sel("setLaunchPath:"), str(devicePath));
    Id args = newObject("NSMutableArray");
    for (const char* a : arguments) addObject(args, str(a));
    send<void, Id>(task, sel("setArguments:"), args);
    rt::release(args);
    send<void>(task, sel("launch"));
    rt::release(task);
}

void log(std::initializer_list<Id> parts) {
    Id line = str("");
    for (Id part : parts) {
        Id text = part ? send<Id>(part, sel("description")) : str("(null)");
        line = send<Id, Id>(line, sel("stringByAppendingString:"), text ? text : str("(null)"));
    }
    rt::log(line);
}

} // namespace corbelleprefs::host

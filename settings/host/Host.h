#pragma once
// Typed access to the settings host: the Settings app's list-controller framework, the
// settings package, UIKit and Foundation as the panes use them. Every call is a message through
// the runtime to an object whose class is found by name; a none receiver yields none/false/0.
#include "objc/objc.h"
#include "uikit/Geometry.h"

#include <cstdint>
#include <functional>

namespace corbelleprefs::host {

using objc::Id;

// Specifiers.
Id property(const Id& specifier, const char* key);   // `propertyForKey:`
Id propertiesEntry(const Id& specifier, const char* key); // the entry of `properties`
int64_t cellType(const Id& specifier);
Id name(const Id& specifier);
// A value read as a boolean: a number's or a string's boolValue; false for anything else.
bool boolValue(const Id& value);

// The preferences store.
Id preferencesFor(const char* domain);
Id storeObject(const Id& store, const Id& key);
bool storeBool(const Id& store, const Id& key);
void storeSet(const Id& store, const Id& value, const Id& key);
void storeSynchronize(const Id& store);

// List controllers (sent to the pane itself, so the most derived versions run).
Id table(const Id& pane);
Id specifierAtIndexPath(const Id& pane, const Id& indexPath);
Id specifierAtIndex(const Id& pane, int64_t index);
Id specifiersInGroup(const Id& pane, int64_t group);
Id indexPathForSpecifier(const Id& pane, const Id& specifier);
Id loadSpecifiers(const Id& pane, const Id& plistName);
Id navigationItem(const Id& controller);
Id navigationController(const Id& controller);
// Whether the controller's trait collection reports the dark appearance; light when it has none.
bool darkAppearance(const Id& controller);

// Tables and cells.
Id cellAt(const Id& table, const Id& indexPath);
Id visibleIndexPaths(const Id& table);
void reloadRows(const Id& table, const Id& indexPaths, int64_t animation);
int64_t row(const Id& indexPath);
int64_t section(const Id& indexPath);
bool isKind(const Id& object, const char* className); // `isKindOfClass:` with the class named

// Lists (NSArray, NSMutableArray); a none list is empty.
uint64_t count(const Id& list);
Id objectAt(const Id& list, uint64_t index);
bool contains(const Id& list, const Id& object);
void addObject(const Id& list, const Id& object);
void removeObject(const Id& list, const Id& object); // every element equal to it

// Views.
Id newObject(const char* className);                     // `new`
Id viewWithFrame(const char* className, ui::CGRect frame); // `alloc` + `initWithFrame:`
ui::CGRect frameOf(const Id& view);
void setFrame(const Id& view, ui::CGRect frame);
void setAlpha(const Id& view, double alpha);
void addSubview(const Id& view, const Id& subview);
// Activates `first.edge == second.edge + constant` for each entry, all at once.
struct EdgeConstraint {
    Id first;
    const char* firstEdge;
    Id second;
    const char* secondEdge;
    double constant;
};
void activate(std::initializer_list<EdgeConstraint> constraints);
Id color(double r, double g, double b, double a);
Id colorWhite(double white, double alpha);
Id imageAt(const char* devicePath); // none when the file cannot be read
void animate(double duration, std::function<void()> changes);

// Foundation.
void postDarwinNotification(const Id& name);
void launchTask(const char* devicePath, std::initializer_list<const char*> arguments);

} // namespace corbelleprefs::host

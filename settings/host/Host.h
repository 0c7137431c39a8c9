#pragma once
// Typed access to the settings host: the Settings app's list-controller framework, the
// settings package, UIKit and Foundation as the panes use them. Every call is a message through
// the runtime to an object whose class is found by name; a none receiver yields none/false/0.
// Results are unowned (the enclosing autorelease pool keeps them) unless the name says `new`.
#include "rt/Runtime.h"

#include <initializer_list>

namespace corbelleprefs::host {

using rt::Id;

// The platform's values the panes pass (UIKit's and Foundation's enumerations).
inline constexpr int64_t NSNotFound = INT64_MAX;
inline constexpr int64_t NSTextAlignmentCenter = 1;
inline constexpr int64_t UIViewContentModeScaleAspectFit = 1;
inline constexpr int64_t UIViewContentModeScaleAspectFill = 2;
inline constexpr int64_t UIBarButtonItemStylePlain = 0;
inline constexpr int64_t UITableViewRowAnimationNone = 5;
inline constexpr int64_t UIScrollViewKeyboardDismissModeOnDrag = 1;
inline constexpr int64_t UIUserInterfaceStyleDark = 2;
inline constexpr int64_t PSGroupCell = 0;
inline constexpr int64_t PSSwitchCell = 6;

// A strong instance variable: `keep` retains the value, `take` takes over an owned one; both
// release what the variable held before.
void keep(Id& slot, Id value);
void take(Id& slot, Id owned);

// Strings: an unowned NSString of the text; whether an object is a string equal to the text.
Id str(const char* utf8);
bool isText(Id object, const char* utf8);

// Specifiers.
Id property(Id specifier, const char* key);        // `propertyForKey:`
Id propertiesEntry(Id specifier, const char* key); // the entry of `properties`
int64_t cellType(Id specifier);
Id name(Id specifier);
// A value read as a boolean: a number's or a string's boolValue; false for anything else.
bool boolValue(Id value);
Id boolean(bool value); // an NSNumber

// The preferences store.
Id preferencesFor(const char* domain);
Id storeObject(Id store, Id key);
void storeSet(Id store, Id value, Id key);
void storeSynchronize(Id store);

// List controllers (sent to the pane itself, so the most derived versions run).
Id table(Id pane);
Id specifierAtIndexPath(Id pane, Id indexPath);
Id specifierAtIndex(Id pane, int64_t index);
Id specifiersInGroup(Id pane, int64_t group);
Id indexPathForSpecifier(Id pane, Id specifier);
Id loadSpecifiers(Id pane, Id plistName);
Id navigationItem(Id controller);
Id navigationController(Id controller);
// The list controller's `_specifiers` (none when the host's list controller has no such
// variable); setting it keeps a reference of the pane's own and lets go of the one before.
Id specifiersOf(Id pane);
void setSpecifiersOf(Id pane, Id specifiers);

// Tables and cells.
Id cellAt(Id table, Id indexPath);
Id visibleIndexPaths(Id table);
void reloadRows(Id table, Id indexPaths, int64_t animation);
int64_t row(Id indexPath);
int64_t section(Id indexPath);
bool isKind(Id object, const char* className); // false when no class of that name is loaded

// Lists (NSArray, NSMutableArray); a none list is empty.
uint64_t count(Id list);
Id objectAt(Id list, uint64_t index);
bool contains(Id list, Id object);
void addObject(Id list, Id object);
void removeObject(Id list, Id object); // every element equal to it

// Views and objects made here are owned by the caller.
Id newObject(const char* className);                      // `new`
Id newViewWithFrame(const char* className, rt::Rect frame); // `alloc` + `initWithFrame:`
rt::Rect frameOf(Id view);
void setFrame(Id view, rt::Rect frame);
void setAlpha(Id view, double alpha);
void addSubview(Id view, Id subview);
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
Id boldSystemFont(double size);
Id imageAt(const char* devicePath); // none when the file cannot be read
// UIView's animation; the platform keeps its own copy of the block, the caller releases its own.
void animate(double duration, rt::Block<void()> changes);

// Foundation.
void postDarwinNotification(Id name); // a string; anything else posts nothing
bool fileExists(const char* devicePath);
void launchTask(const char* devicePath, std::initializer_list<const char*> arguments);
// One line in the system log: each part's description in turn, "(null)" for none.
void log(std::initializer_list<Id> parts);

} // namespace corbelleprefs::host

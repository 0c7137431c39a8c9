#pragma once
// The preference calls of the platform, for an application id's domain (see AppDomain): what
// the Settings app's framework and the device's tools read and write with. Keys and application
// ids are strings; any other argument, or an id AppDomain refuses, reads as none, sets nothing
// and fails to synchronise.
#include "objc/objc.h"

namespace cfprefs {

using objc::Id;

// The key's value as this process sees it (a change set here wins until synchronised), or none.
Id copyAppValue(Id key, Id appId);
// Sets the key's value in this process at once; none removes the key. Other processes see it
// after appSynchronize.
void setAppValue(Id key, Id value, Id appId);
// Writes this process's changes onto the domain's file and reads back what other processes
// wrote. False, with the changes kept, when the file cannot be written.
bool appSynchronize(Id appId);

} // namespace cfprefs

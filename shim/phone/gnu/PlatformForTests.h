#pragma once
// The test side of PlatformForTests.cpp.
#include "rt/Runtime.h"

#include <chrono>
#include <string>
#include <vector>

namespace phonetest {
// Runs what the main queue holds, each item in its own autorelease pool, until it is empty or the
// deadline passes; returns how many ran.
size_t drainMainQueue(std::chrono::milliseconds deadline);
std::vector<std::string> notificationsPosted();
} // namespace phonetest

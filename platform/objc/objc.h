#pragma once
// The runtime in one include: objects, classes, selectors, sending, registration.
#include "ClassBuilder.h"
#include "Class.h"
#include "Exception.h"
#include "Message.h"
#include "Object.h"
#include "Ref.h"
#include "Runtime.h"
#include "Selector.h"

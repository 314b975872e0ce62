// The input dispatchers the director creates and owns.
#pragma once

#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/input/GxKeypadDispatcher.h"
#include "engine/input/GxTouchDispatcher.h"

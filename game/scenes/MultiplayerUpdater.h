// A per-frame update target that does nothing: the launch hook keeps one scheduled for the life of
// the process, where the netplay layer of other editions does its per-frame work.
#pragma once

#include "engine/base/GxObject.h"

class MultiplayerUpdater : public g2d::GxObject {};

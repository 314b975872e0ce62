// Sequences and spawns are built of pairs: a list of actions folds from the left, each step
// pairing what has been built so far with the next action; a single action is paired with an
// action that does nothing, so that the result is always of the pair's own class.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/actions/ExtraAction.h"
#include "engine/base/GxArray.h"

namespace g2d {

// The arguments after first, up to a null.
template <class Pair>
Pair* gxFoldActionList(GxFiniteTimeAction* first, va_list args) {
    if (!first)
        return nullptr;
    GxFiniteTimeAction* result = first;
    bool single = true;
    while (GxFiniteTimeAction* next = va_arg(args, GxFiniteTimeAction*)) {
        result = Pair::createWithTwoActions(result, next);
        single = false;
    }
    if (single)
        return Pair::createWithTwoActions(first, ExtraAction::create());
    return static_cast<Pair*>(result);
}

template <class Pair>
Pair* gxFoldActionArray(GxArray* actions) {
    if (!actions || actions->count() == 0)
        return nullptr;
    GxFiniteTimeAction* first = static_cast<GxFiniteTimeAction*>(actions->objectAtIndex(0));
    if (actions->count() == 1)
        return Pair::createWithTwoActions(first, ExtraAction::create());
    GxFiniteTimeAction* result = first;
    for (uint32_t i = 1; i < actions->count(); ++i)
        result = Pair::createWithTwoActions(result, static_cast<GxFiniteTimeAction*>(actions->objectAtIndex(i)));
    return static_cast<Pair*>(result);
}

}  // namespace g2d

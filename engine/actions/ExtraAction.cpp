/*
 * Gives the do-nothing partner action an autoreleased factory, a copy that is always a fresh
 * object, and a reverse that is another new autoreleased one.
 */
#include "engine/actions/ExtraAction.h"

namespace g2d {

ExtraAction* ExtraAction::create()
{
    ExtraAction* action = new ExtraAction();
    action->autorelease();
    return action;
}

GxObject* ExtraAction::copyWithZone(GxZone* zone)
{
    return new ExtraAction();
}

void ExtraAction::update(float t) {}

void ExtraAction::step(float dt) {}

GxFiniteTimeAction* ExtraAction::reverse()
{
    return create();
}

}  // namespace g2d

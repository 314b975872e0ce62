/*
 * Keeps a list of unowned members and pushes each change of mute or enable to all of them.
 */
#include "Tonal/TNAudioInterruptTargetGroup.h"

#include <algorithm>

namespace Tonal {

void TNAudioInterruptTargetGroup::addAudioInterruptTarget(TNAudioInterruptProtocol* interruptibleTarget) {
    // A null target is ignored.
    if (!interruptibleTarget) return;
    // The new member takes the group's current settings before it joins.
    interruptibleTarget->setMute(mute_);
    interruptibleTarget->setEnabled(enabled_);
    children_.push_back(interruptibleTarget);
}

void TNAudioInterruptTargetGroup::removeAudioInterruptTarget(TNAudioInterruptProtocol* interruptibleTarget) {
    // Only the first match is removed, so a target added twice needs two removals; an absent one
    // is a no-op.
    auto it = std::find(children_.begin(), children_.end(), interruptibleTarget);
    if (it != children_.end()) children_.erase(it);
}

void TNAudioInterruptTargetGroup::setMute(bool newMuteValue) {
    // No change means no forwarding, so a member set directly keeps its own value.
    if (newMuteValue == mute_) return;
    mute_ = newMuteValue;
    for (TNAudioInterruptProtocol* child : children_) child->setMute(newMuteValue);
}

void TNAudioInterruptTargetGroup::setEnabled(bool newEnabledValue) {
    if (newEnabledValue == enabled_) return;
    enabled_ = newEnabledValue;
    for (TNAudioInterruptProtocol* child : children_) child->setEnabled(newEnabledValue);
}

}  // namespace Tonal

// A set of objects that take mute and enable as one: a member added later starts with the
// group's settings.
#pragma once

#include <vector>

#include "Tonal/TNAudioInterruptProtocol.h"

namespace Tonal {

class TNAudioInterruptTargetGroup : public TNAudioInterruptProtocol {
public:
    TNAudioInterruptTargetGroup() { children_.reserve(32); }

    // Members are not owned; a member must be removed before it is destroyed.
    void addAudioInterruptTarget(TNAudioInterruptProtocol* interruptibleTarget);
    void removeAudioInterruptTarget(TNAudioInterruptProtocol* interruptibleTarget);

    bool mute() override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool newEnabledValue) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<TNAudioInterruptProtocol*> children_;
};

}  // namespace Tonal

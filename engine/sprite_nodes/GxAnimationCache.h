// The process-wide store of named animations, with a loader for animation property lists
// (format 1: frame names and one delay; format 2: frames with their own delay units and user
// info, loops and restore flag). Frames are looked up by name in the shared sprite-frame cache;
// names it does not hold are skipped. Main thread only.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxAnimation;
class GxDictionary;

class GxAnimationCache : public GxObject {
public:
    GxAnimationCache();
    ~GxAnimationCache() override;

    static GxAnimationCache* sharedAnimationCache();
    // Releases the shared cache; the next request makes an empty one.
    static void purgeSharedAnimationCache();

    bool init();

    // Retains the animation; one stored under the name before is replaced.
    void addAnimation(GxAnimation* animation, const char* name);
    // Null for an unknown name.
    GxAnimation* animationByName(const char* name);
    void addAnimationsWithFile(const char* plist);
    // Loads the sprite sheets listed under "properties", then the animations of format 1 or 2.
    void addAnimationsWithDictionary(GxDictionary* dictionary);

private:
    void parseVersion1(GxDictionary* animations);
    void parseVersion2(GxDictionary* animations);

    GxDictionary* m_pAnimations;  // name -> GxAnimation
};

}  // namespace g2d

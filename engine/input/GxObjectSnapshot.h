// The objects of a container as they were when a walk started, each kept alive until the walk is
// over, so that whatever a called delegate changes cannot pull an element from under the walk.
// A null entry ends the list.
#pragma once

#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxObject.h"

namespace g2d {

class GxObjectSnapshot {
public:
    template <class It>
    GxObjectSnapshot(It begin, It end) {
        for (It it = begin; it != end && *it; ++it) {
            (*it)->retain();
            objects_.push_back(*it);
        }
    }
    explicit GxObjectSnapshot(const GxArray* array)
        : GxObjectSnapshot(array->data()->elements, array->data()->elements + array->count()) {}
    ~GxObjectSnapshot() {
        for (GxObject* object : objects_) object->release();
    }
    const std::vector<GxObject*>& objects() const { return objects_; }

    GxObjectSnapshot(const GxObjectSnapshot&) = delete;
    GxObjectSnapshot& operator=(const GxObjectSnapshot&) = delete;

private:
    std::vector<GxObject*> objects_;
};

}  // namespace g2d

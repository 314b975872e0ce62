// The objects of a container as they were when a walk started, each kept alive until the walk is
// over, so that whatever a called delegate changes cannot pull an element from under the walk.
// A null entry ends the list.
#pragma once

#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxObject.h"

namespace g2d {

class GxHandlerSnapshot {
public:
    template <class It>
    GxHandlerSnapshot(It begin, It end) {
        for (It it = begin; it != end && *it; ++it) {
            (*it)->retain();
            objects_.push_back(*it);
        }
    }
    explicit GxHandlerSnapshot(const GxArray* array)
        : GxHandlerSnapshot(array->data()->elements, array->data()->elements + array->count()) {}
    ~GxHandlerSnapshot() {
        for (GxObject* object : objects_) object->release();
    }
    const std::vector<GxObject*>& objects() const { return objects_; }

    GxHandlerSnapshot(const GxHandlerSnapshot&) = delete;
    GxHandlerSnapshot& operator=(const GxHandlerSnapshot&) = delete;

private:
    std::vector<GxObject*> objects_;
};

}  // namespace g2d

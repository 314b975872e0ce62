// A cell of a table view: a node whose object id is its index. The data source makes cells; the
// table places, recycles and hands them back. Main thread only.
#pragma once

#include "engine/scene/GxNode.h"
#include "extensions/GxSortableObject.h"

namespace g2d {
namespace extension {

class GxTableViewCell : public GxNode, public GxSortableObject {
public:
    GxTableViewCell();

    // Null (the object deleted) when init fails.
    static GxTableViewCell* create();

    unsigned int getIdx() { return m_uIdx; }
    void setIdx(unsigned int idx) { m_uIdx = idx; }
    // No index: GX_INVALID_INDEX.
    void reset();
    void setObjectID(unsigned int idx) override { m_uIdx = idx; }
    unsigned int getObjectID() override { return m_uIdx; }

private:
    unsigned int m_uIdx;
};

}  // namespace extension
}  // namespace g2d

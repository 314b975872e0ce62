/*
 * Creates cells and clears their index; the index is also the sort key, so a reset cell holds
 * GX_INVALID_INDEX.
 */
#include "extensions/GxTableViewCell.h"

#include "engine/base/GxPlainArray.h"
#include "extensions/GxControlUtils.h"

namespace g2d {
namespace extension {

GxTableViewCell::GxTableViewCell() : m_uIdx(GX_INVALID_INDEX) {}

GxTableViewCell* GxTableViewCell::create()
{
    return gxCreateWith<GxTableViewCell>([](GxTableViewCell* c) { return c->init(); });
}

void GxTableViewCell::reset()
{
    m_uIdx = GX_INVALID_INDEX;
}

}  // namespace extension
}  // namespace g2d

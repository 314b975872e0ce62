/*
 * Every edit box gets the Linux platform side, newly allocated and owned by the caller.
 */
#include "extensions/GxEditBoxImpl.h"

#include "extensions/GxEditBoxImplLinux.h"

namespace g2d {
namespace extension {

GxEditBoxImpl* GxEditBoxImpl::create(GxEditBox* editBox)
{
    return new GxEditBoxImplLinux(editBox);
}

}  // namespace extension
}  // namespace g2d

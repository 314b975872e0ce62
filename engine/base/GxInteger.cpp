/*
 * Factory that hands back a new boxed integer already autoreleased.
 */
#include "engine/base/GxInteger.h"

namespace g2d {

GxInteger* GxInteger::create(int value)
{
    GxInteger* integer = new GxInteger(value);
    integer->autorelease();
    return integer;
}

}  // namespace g2d

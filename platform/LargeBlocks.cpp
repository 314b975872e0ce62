/*
 * Sets glibc's mmap threshold with mallopt, ending its dynamic adjustment.
 */
#include "platform/LargeBlocks.h"

#include <malloc.h>

namespace vy {

void pinLargeBlockBound() { mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes)); }

}  // namespace vy

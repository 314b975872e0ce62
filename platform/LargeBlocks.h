// Where the C library puts large blocks. A full-screen picture's pixels (16 MB), the GL driver's
// copy of it and the sequels' ROM buffers (24 and 16 MB) come and go at every game start and menu.
// The C library raises its mmap bound to the size of each large block freed (up to 32 MB), and
// from then on keeps such blocks in its heap, whose holes the next ones do not fit: the resident
// memory rose by 16 MB steps game after game.
#pragma once

#include <cstddef>

namespace vy {

// Blocks of this size and more get pages of their own once pinLargeBlockBound has run.
constexpr size_t kLargeBlockBytes = size_t(1) << 20;

// Pins the C library's mmap bound at kLargeBlockBytes: each such block is given back to the
// system when freed. Called first thing in main; no block of that size is made per frame.
void pinLargeBlockBound();

}  // namespace vy

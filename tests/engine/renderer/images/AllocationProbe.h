// The largest single block asked of the C library's allocator (malloc, calloc, realloc, and so
// new) while a probe lives: a decoder that sizes a buffer by a crafted header shows here even
// when the block cannot be had and the decoder goes on to refuse the file. One probe at a time.
// A program that links this file takes the allocator's calls itself and hands each on to the C
// library. Under the sanitizers their allocator tells of the blocks it served; a block it cannot
// serve ends the process (allocator_may_return_null is off), which a caller running the code in
// a child process sees.
#pragma once

#include <cstddef>

namespace imgtest {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;
    size_t largest() const;
};

}  // namespace imgtest

// Whole-file writes that never leave a truncated file behind: the data goes to a temporary file in
// the same folder, is flushed to disk, and is renamed over the target.
#pragma once

#include <cstddef>

namespace vy {

// Returns false (the old file untouched) when any step fails.
bool writeFileAtomically(const char* path, const void* data, size_t size);

}  // namespace vy

// Reading a loaded sheet or animation list, shared by the sprite-frame and animation caches:
// values of the wrong kind (a text where a dictionary belongs, say) read as absent.
#pragma once

#include <string>

#include "engine/base/GxDictionary.h"
#include "engine/base/GxString.h"

namespace g2d {
namespace sheet {

template <typename T>
T* valueOf(GxDictionary* dictionary, const char* key)
{
    return dynamic_cast<T*>(dictionary->objectForKey(std::string(key)));
}

// The text of a value; an absent key or a value that is not text reads as empty text.
inline const char* text(GxDictionary* dictionary, const char* key)
{
    GxString* value = valueOf<GxString>(dictionary, key);
    return value ? value->getCString() : "";
}

}  // namespace sheet
}  // namespace g2d

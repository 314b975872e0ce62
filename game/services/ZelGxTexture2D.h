// The texture type of the on-screen controls layouts: a plain engine texture.
#pragma once

#include <string>

#include "engine/renderer/GxTexture2D.h"

class ZelGxTexture2D : public g2d::GxTexture2D {
public:
    ZelGxTexture2D();
    ~ZelGxTexture2D() override;
};

// The layouts' texture functions: a PNG file (resolved by the file utilities) uploaded into a new
// texture, or null when it cannot be read or decoded; and its release.
ZelGxTexture2D* loadLayoutTexture(const std::string& fileName);
void releaseLayoutTexture(ZelGxTexture2D* texture);

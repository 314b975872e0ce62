#include "game/services/ZelGxTexture2D.h"

#include "engine/renderer/GxImage.h"

ZelGxTexture2D::ZelGxTexture2D() = default;
ZelGxTexture2D::~ZelGxTexture2D() = default;

ZelGxTexture2D* loadLayoutTexture(const std::string& fileName) {
    g2d::GxImage* image = new g2d::GxImage();
    ZelGxTexture2D* texture = nullptr;
    // A state whose file is missing or undecodable gets no texture instead of an empty one.
    if (image->initWithImageFile(fileName.c_str(), g2d::kGxImageFormatPNG)) {
        texture = new ZelGxTexture2D();
        if (!texture->initWithImage(image)) {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

void releaseLayoutTexture(ZelGxTexture2D* texture) {
    if (texture) texture->release();
}

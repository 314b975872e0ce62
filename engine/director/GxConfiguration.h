// What the GL implementation can do, queried once on first use (main thread, context current).
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"

namespace g2d {

class GxConfiguration : public GxObject {
public:
    static GxConfiguration* sharedConfiguration();
    // The next sharedConfiguration queries GL afresh.
    static void purgeConfiguration();

    // Plain substring search of the extension string; false when GL gave none.
    bool checkForGLExtension(const char* name) const;
    int getMaxTextureSize() const { return m_nMaxTextureSize; }
    // Whether GL can hold a texture of that size; a larger one is refused before it reaches GL
    // (a driver may abort on it), with a log line.
    bool fitsMaxTextureSize(uint32_t pixelsWide, uint32_t pixelsHigh) const;
    bool supportsPVRTC() const { return m_bSupportsPVRTC; }
    bool supportsNPOT() const { return m_bSupportsNPOT; }
    // BGRA uploads (GL_BGRA with GL_UNSIGNED_BYTE): from the mobile extension, GL_EXT_bgra, or
    // desktop GL 1.2 and later.
    bool supportsBGRA8888() const { return m_bSupportsBGRA8888; }
    // Whether a GL_VERSION string names desktop GL of at least that version (GL ES never does).
    static bool isDesktopGLVersionAtLeast(const char* version, int major, int minor);

    GxConfiguration();

private:
    bool init();

    int m_nMaxTextureSize;
    bool m_bSupportsPVRTC;
    bool m_bSupportsNPOT;
    bool m_bSupportsBGRA8888;
    bool m_bSupportsDiscardFramebuffer;
    bool m_bSupportsShareableVAO;
    int m_nMaxTextureUnits;
    const char* m_pGlExtensions;

    friend struct GxConfigurationTestAccess;
};

}  // namespace g2d

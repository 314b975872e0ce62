/*
 * Holds the GL limits and feature flags queried once by init, behind a shared instance created on
 * first use; purgeConfiguration drops it so the next access queries GL again. Feature tests are
 * substring searches of the extension string, and BGRA support can also come from the desktop GL
 * version.
 */
#include "engine/director/GxConfiguration.h"

#include <cstdio>
#include <cstring>

#include "engine/renderer/GxGL.h"
#include "log/Log.h"

namespace g2d {

namespace {
GxConfiguration* s_sharedConfiguration = nullptr;
}

GxConfiguration::GxConfiguration()
    : m_nMaxTextureSize(0),
      m_bSupportsPVRTC(false),
      m_bSupportsNPOT(false),
      m_bSupportsBGRA8888(false),
      m_bSupportsDiscardFramebuffer(false),
      m_bSupportsShareableVAO(false),
      m_nMaxTextureUnits(0),
      m_pGlExtensions(nullptr) {}

// init reads GL state, so the first call needs a current context.
GxConfiguration* GxConfiguration::sharedConfiguration() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new GxConfiguration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void GxConfiguration::purgeConfiguration() {
    // Clearing the pointer makes a second purge, or one before any use, do nothing.
    if (s_sharedConfiguration) s_sharedConfiguration->release();
    s_sharedConfiguration = nullptr;
}

bool GxConfiguration::init() {
    // The string is kept as GL returned it; when GL gives null, every extension test is false.
    m_pGlExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_nMaxTextureUnits);
    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    // Assumed on every implementation, without a query.
    m_bSupportsNPOT = true;
    // The mobile extension's name is never reported by desktop GL, where BGRA uploads are core
    // since 1.2 (and were GL_EXT_bgra before).
    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888") || checkForGLExtension("GL_EXT_bgra") ||
                          isDesktopGLVersionAtLeast(reinterpret_cast<const char*>(glGetString(GL_VERSION)), 1, 2);
    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    // Any extension whose name contains this text counts, e.g. GL_OES_vertex_array_object or
    // GL_ARB_vertex_array_object.
    m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");
    return true;
}

bool GxConfiguration::isDesktopGLVersionAtLeast(const char* version, int major, int minor) {
    // Desktop GL's version string starts with "major.minor"; GL ES's with "OpenGL ES".
    int haveMajor = 0, haveMinor = 0;
    // "4.6.0 NVIDIA" reads as 4.6 and passes a check for 1.2; "OpenGL ES 3.2" reads no number, so
    // the result is false.
    if (!version || std::sscanf(version, "%d.%d", &haveMajor, &haveMinor) != 2) return false;
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

bool GxConfiguration::fitsMaxTextureSize(uint32_t pixelsWide, uint32_t pixelsHigh) const {
    // A size that was never queried or is not positive becomes 0, so only a 0 × 0 texture fits.
    const uint32_t max = m_nMaxTextureSize > 0 ? static_cast<uint32_t>(m_nMaxTextureSize) : 0;
    if (pixelsWide <= max && pixelsHigh <= max) return true;
    vy::log::warning("Texture of %u x %u pixels refused: the maximum texture size is %d\n", pixelsWide, pixelsHigh,
                m_nMaxTextureSize);
    return false;
}

bool GxConfiguration::checkForGLExtension(const char* name) const {
    // A substring match, so a name also matches any longer extension name that contains it.
    return m_pGlExtensions && name && std::strstr(m_pGlExtensions, name) != nullptr;
}

}  // namespace g2d

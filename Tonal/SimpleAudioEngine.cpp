/*
 * Two layers of audio control. The outer SimpleAudioEngine takes C-string file names, resolves
 * them to full paths, clamps volumes to 0..1 and forwards every call to the platform singleton.
 * The platform layer keeps the audio manager, its sound engine and a buffer manager in file-scope
 * pointers. These are set when the singleton is built and cleared by end. Music calls go to the
 * audio manager. Effects go through the buffer manager, which maps a file to a sound id, and then
 * to the sound engine.
 */
#include "Tonal/SimpleAudioEngine.h"

#include <cctype>
#include <mutex>
#include <typeinfo>

#include "Tonal/TNAudioManager.h"
#include "Tonal/TNBufferManager.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNSoundSource.h"
#include "Tonal/TNUtilities.h"
#include "engine/base/GxFileUtils.h"

namespace Tonal {

namespace {

SimpleAudioEngine* s_engine = nullptr;

std::string fullPath(const char* name) {
    // A null name becomes an empty path, which is still forwarded.
    if (!name) return std::string();
    return g2d::GxFileUtils::sharedFileUtils()->fullPathForFilename(name);
}

// v = x when below 1, else 1 (so NaN gives 1); then at least 0.
float clampVolume(float x) {
    // So 1.5 gives 1, -0.2 gives 0 and 0.4 stays 0.4.
    float v = 1.0f > x ? x : 1.0f;
    return 0.0f > v ? 0.0f : v;
}

// Each call goes through the platform singleton, which builds itself and the audio manager on
// first use.
platform::SimpleAudioEngine* impl() { return platform::SimpleAudioEngine::sharedEngine(); }

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    if (!s_engine) s_engine = new SimpleAudioEngine();
    return s_engine;
}

// Deletes the outer object first, then tears down the platform layer; the next sharedEngine builds
// a fresh outer object.
void SimpleAudioEngine::end() {
    delete s_engine;
    s_engine = nullptr;
    platform::SimpleAudioEngine::end();
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* pszFilePath) { impl()->preloadBackgroundMusic(fullPath(pszFilePath)); }

void SimpleAudioEngine::playBackgroundMusic(const char* pszFilePath, bool bLoop) {
    impl()->playBackgroundMusic(fullPath(pszFilePath), bLoop);
}

// bReleaseData is not passed on.
void SimpleAudioEngine::stopBackgroundMusic(bool bReleaseData) { impl()->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { impl()->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { impl()->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { impl()->rewindBackgroundMusic(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return impl()->willPlayBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return impl()->isBackgroundMusicPlaying(); }
float SimpleAudioEngine::getBackgroundMusicVolume() { return impl()->backgroundMusicVolume(); }
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { impl()->setBackgroundMusicVolume(clampVolume(volume)); }
float SimpleAudioEngine::getEffectsVolume() { return impl()->effectsVolume(); }
void SimpleAudioEngine::setEffectsVolume(float volume) { impl()->setEffectsVolume(clampVolume(volume)); }

// Returns the platform's sound id, or kTNSoundRefused when the file has no buffer.
unsigned int SimpleAudioEngine::playEffect(const char* pszFilePath, bool bLoop) {
    return impl()->playEffect(fullPath(pszFilePath), bLoop);
}

void SimpleAudioEngine::stopEffect(unsigned int nSoundId) { impl()->stopEffect(nSoundId); }
void SimpleAudioEngine::pauseEffect(unsigned int nSoundId) { impl()->pauseEffect(nSoundId); }
void SimpleAudioEngine::resumeEffect(unsigned int nSoundId) { impl()->resumeEffect(nSoundId); }
void SimpleAudioEngine::pauseAllEffects() { impl()->pauseAllEffects(); }
void SimpleAudioEngine::resumeAllEffects() { impl()->resumeAllEffects(); }
void SimpleAudioEngine::stopAllEffects() { impl()->stopAllEffects(); }
void SimpleAudioEngine::preloadEffect(const char* pszFilePath) { impl()->preloadEffect(fullPath(pszFilePath)); }
void SimpleAudioEngine::unloadEffect(const char* pszFilePath) { impl()->unloadEffect(fullPath(pszFilePath)); }

// Starting from 0, it multiplies by 16777619 and XORs in each upper-cased byte of the type's name.
// A one-character name 'a' gives 0x41. The typeid name is implementation-defined, so the value may
// differ between compilers.
uint32_t SimpleAudioEngine::getClassTypeInfo() {
    uint32_t h = 0;
    for (const char* p = typeid(SimpleAudioEngine).name(); *p; ++p)
        h = (h * 16777619u) ^ (uint32_t(std::toupper((unsigned char)*p)) & 0xFF);
    return h;
}

namespace platform {

namespace {

// It guards building and ending the singleton. Being recursive, the same thread may take it again
// while holding it without deadlock.
std::recursive_mutex g_classLock;
SimpleAudioEngine* g_shared = nullptr;
TNAudioManager* g_am = nullptr;
TNSoundEngine* g_engine = nullptr;
TNBufferManager* g_buffers = nullptr;

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    if (!g_shared) g_shared = new SimpleAudioEngine();
    return g_shared;
}

TNAudioManager* SimpleAudioEngine::audioManager() { return g_am; }
TNSoundEngine* SimpleAudioEngine::soundEngine() { return g_engine; }
TNBufferManager* SimpleAudioEngine::bufferManager() { return g_buffers; }

// Order matters: the engine is taken from the manager, and the buffer manager is built over that
// engine.
SimpleAudioEngine::SimpleAudioEngine() {
    g_am = TNAudioManager::sharedManager();
    g_engine = g_am->soundEngine();
    g_buffers = new TNBufferManager(g_engine);
    // These start values decide the first setMute or setEnabled: a first setMute(false) or
    // setEnabled(true) is dropped without reaching the manager.
    mute_ = false;
    enabled_ = true;
    // Made after the manager's own exit teardown, so it runs before it and nothing here is left
    // pointing at a manager that is gone.
    static TNEndAtExit<SimpleAudioEngine::end> teardown;
}

// Clears the shared pointers; end deletes this object, so this also runs from there.
SimpleAudioEngine::~SimpleAudioEngine() {
    g_am = nullptr;
    g_engine = nullptr;
    g_buffers = nullptr;
}

// Drops g_am, ends the manager, frees the saved buffer manager, then deletes the singleton, whose
// destructor clears the pointers again. On a second call the pointers are already null, and
// deleting them is then a no-op.
void SimpleAudioEngine::end() {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    g_am = nullptr;
    // The buffer manager goes with the engine it names.
    TNBufferManager* buffers = g_buffers;
    TNAudioManager::end();
    delete buffers;
    delete g_shared;
    g_shared = nullptr;
    g_engine = nullptr;
    g_buffers = nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) { g_am->preloadBackgroundMusic(filePath); }
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) { g_am->playBackgroundMusic(filePath, loop); }
// Without a loop flag, music loops.
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }
void SimpleAudioEngine::stopBackgroundMusic() { g_am->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { g_am->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { g_am->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { g_am->rewindBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return g_am->isBackgroundMusicPlaying(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return g_am->willPlayBackgroundMusic(); }

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain) {
    // -1 means no buffer for the file; the engine is then not touched.
    int soundId = g_buffers->bufferForFile(filePath, true);
    if (soundId == -1) return kTNSoundRefused;
    return g_engine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(uint32_t soundId) { g_engine->stopSound(soundId); }
void SimpleAudioEngine::pauseEffect(uint32_t soundId) { g_engine->pauseSound(soundId); }
void SimpleAudioEngine::resumeEffect(uint32_t soundId) { g_engine->resumeSound(soundId); }
void SimpleAudioEngine::pauseAllEffects() { g_engine->pauseAllSounds(); }
void SimpleAudioEngine::resumeAllEffects() { g_engine->resumeAllSounds(); }
void SimpleAudioEngine::stopAllEffects() { g_engine->stopAllSounds(); }
// Same call as in playEffect, with its result dropped.
void SimpleAudioEngine::preloadEffect(const std::string& filePath) { g_buffers->bufferForFile(filePath, true); }
void SimpleAudioEngine::unloadEffect(const std::string& filePath) { g_buffers->releaseBufferForFile(filePath); }

void SimpleAudioEngine::setMute(bool muteValue) {
    // A repeated value returns early, so the manager hears only changes.
    if (muteValue == mute_) return;
    mute_ = muteValue;
    g_am->setMute(muteValue);
}

void SimpleAudioEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    g_am->setEnabled(enabledValue);
}

// Music volume lives on the manager's background music object, and effects volume on the engine's
// master gain.
float SimpleAudioEngine::backgroundMusicVolume() { return g_am->backgroundMusic()->volume(); }
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { g_am->backgroundMusic()->setVolume(volume); }
float SimpleAudioEngine::effectsVolume() { return g_engine->masterGain(); }
void SimpleAudioEngine::setEffectsVolume(float volume) { g_engine->setMasterGain(volume); }

// Returns null when the file has no buffer; otherwise returns the engine's source for that sound
// id.
std::unique_ptr<TNSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    int soundId = g_buffers->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    return g_engine->soundSourceForSound(soundId, 0);
}

}  // namespace platform

}  // namespace Tonal

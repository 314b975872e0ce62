/*
 * Creates and owns the one audio manager, which holds the sound engine and two long audio sources,
 * channel 0 for background music. A mode chooses the session category and whether music may play.
 * The manager is made by the first sharedManager() call or by the thread initAsynchronously()
 * starts; configure() only affects a manager not yet made. All class-level state sits behind one
 * recursive lock, and end() joins any background creation before deleting the manager. Mute and
 * enable go down to the engine and both channels.
 */
#include "Tonal/TNAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/MainThreadQueue.h"
#include "Tonal/TNNotificationCenter.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNUtilities.h"

namespace Tonal {

namespace {

// Recursive because initAsynchronously() calls configure() while already holding it.
std::recursive_mutex g_classLock;
TNAudioManager* g_sharedManager = nullptr;
bool g_configured = false;
int g_configuredMode = 2;
// 0 before any request, 1 while a background creation is pending, 2 once the manager exists.
int g_managerState = 0;
std::thread g_initialiser;

const char* const kCategoryAmbient = "AVAudioSessionCategoryAmbient";
const char* const kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char* const kCategoryPlayback = "AVAudioSessionCategoryPlayback";
const char* const kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// A process that returns from main or exits without end() still joins the background creation
// and tears the manager down; otherwise the thread's destructor ends in std::terminate, and the
// music feeder would call OpenAL while OpenAL cleans up.
void endAtExitOnce() {
    // What the teardown and the library's threads use is made first, so that it is destroyed
    // after the teardown has run.
    static const bool usedStaticsMade = [] {
        // These are built before the teardown static below, so at exit they are destroyed after
        // it, in reverse order of construction.
        TNNotificationCenter::defaultCenter();
        vy::runOnMainThread([] {});
        return true;
    }();
    static TNEndAtExit<TNAudioManager::end> teardown;
    (void)usedStaticsMade;
}

}  // namespace

TNAudioManager* TNAudioManager::sharedManager() {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    if (!g_sharedManager) {
        // Mode 2 unless configure() ran first.
        g_sharedManager = new TNAudioManager(g_configured ? g_configuredMode : 2);
        g_managerState = 2;
        // Creation registers the exit teardown.
        endAtExitOnce();
        // Posted under the lock, on whichever thread created the manager.
        TNNotificationCenter::defaultCenter().postNotification(kTNN_AudioManagerInitialised);
    }
    return g_sharedManager;
}

int TNAudioManager::sharedManagerState() {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    return g_managerState;
}

void TNAudioManager::configure(int mode) {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    g_configuredMode = mode;
    g_configured = true;
}

void TNAudioManager::initAsynchronously(int mode) {
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    // Only the first call acts, and only while nothing exists; once the manager is made, its mode
    // is not changed here.
    if (g_managerState != 0) return;
    g_managerState = 1;
    configure(mode);
    endAtExitOnce();
    // The thread's sharedManager() waits for this lock, so creation begins after this function
    // returns.
    g_initialiser = std::thread([] { sharedManager(); });
}

void TNAudioManager::end() {
    // A background creation finishes first, so that it cannot recreate what is torn down here.
    if (g_initialiser.joinable() && g_initialiser.get_id() != std::this_thread::get_id()) g_initialiser.join();
    std::lock_guard<std::recursive_mutex> lock(g_classLock);
    // A later sharedManager() makes a fresh manager.
    delete g_sharedManager;
    g_sharedManager = nullptr;
}

TNAudioManager::TNAudioManager(int mode) {
    // The absent session would take the manager as its delegate: nothing to do.
    mode_ = mode;
    backgroundMusicCompletionSelector_ = nullptr;
    isObservingAppEvents_ = mute_ = resigned_ = interrupted_ = audioSessionActive_ = false;
    enabled_ = true;
    // Runs before the engine and channels exist, so it only sets the category and the music flag.
    setMode(mode);
    soundEngine_ = std::make_unique<TNSoundEngine>();
    auto channel0 = std::make_unique<TNLongAudioSource>();
    channel0->setBackgroundMusic(true);
    auto channel1 = std::make_unique<TNLongAudioSource>();
    channel1->setBackgroundMusic(false);
    audioSourceChannels_.push_back(std::move(channel0));
    audioSourceChannels_.push_back(std::move(channel1));
    // Points into the vector; the destructor clears it before the channels go.
    backgroundMusic_ = audioSourceChannels_[0].get();
    backgroundMusic_->setDelegate(this);
    backgroundMusic_->setWillPlayBackgroundMusicQuery(
        [](void* owner) { return static_cast<TNAudioManager*>(owner)->willPlayBackgroundMusic(); }, this);
    // Removed in the destructor, so the handler never runs on a freed manager.
    TNNotificationCenter::defaultCenter().addObserver(this, kTNN_BadAlContext, [this] { badAlContextHandler(); });
}

TNAudioManager::~TNAudioManager() {
    // Music stops before the engine is reset, and the observer goes before the session is
    // deactivated.
    stopBackgroundMusic();
    soundEngine_.reset();
    TNNotificationCenter::defaultCenter().removeObserver(this);
    audioSessionSetActive(false);
    backgroundMusic_ = nullptr;
    audioSourceChannels_.clear();
}

void TNAudioManager::setMode(int mode) {
    mode_ = mode;
    switch (mode) {
    case 0:
        audioSessionCategory_ = kCategoryAmbient;
        willPlayBackgroundMusic_ = false;
        break;
    case 1:
        audioSessionCategory_ = kCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
        break;
    case 3:
        audioSessionCategory_ = kCategoryPlayback;
        willPlayBackgroundMusic_ = true;
        break;
    case 4:
        audioSessionCategory_ = kCategoryPlayAndRecord;
        willPlayBackgroundMusic_ = true;
        break;
    default:  // 2 and every other value: give way to other audio
        // Example: mode 2 with other audio playing gives the ambient category and no music, so
        // playBackgroundMusic() then loads without playing.
        if (isOtherAudioPlaying()) {
            audioSessionCategory_ = kCategoryAmbient;
            willPlayBackgroundMusic_ = false;
        } else {
            audioSessionCategory_ = kCategorySoloAmbient;
            willPlayBackgroundMusic_ = true;
        }
        break;
    }
    // Applied for every mode, including after a resign.
    audioSessionSetCategory(audioSessionCategory_);
}

bool TNAudioManager::isOtherAudioPlaying() {
    uint32_t isPlaying = 0;
    uint32_t size = sizeof(isPlaying);
    // If the read leaves the value untouched, the answer is false.
    TNGetAudioSessionProperty(0, &size, &isPlaying);
    return isPlaying != 0;
}

bool TNAudioManager::isDeviceMuted() {
    const char* route = nullptr;
    uint32_t size = sizeof(route);
    TNGetAudioSessionProperty(1, &size, &route);
    // A null or empty route counts as muted.
    return !route || route[0] == '\0';
}

bool TNAudioManager::audioSessionSetActive(bool active) {
    AVAudioSession* session = AVAudioSession::sharedInstance();
    if (!session || !session->setActive(active, nullptr)) return false;
    // Recorded only on success.
    audioSessionActive_ = active;
    return true;
}

bool TNAudioManager::audioSessionSetCategory(const std::string& category) {
    AVAudioSession* session = AVAudioSession::sharedInstance();
    return session && session->setCategory(category, nullptr);
}

TNLongAudioSource* TNAudioManager::audioSourceForChannel(int index) {
    // Only channels 0 and 1 exist; any other index gives null, and audioSourceLoad then loads
    // nothing.
    if (index < 0 || index > 1) return nullptr;
    return audioSourceChannels_[size_t(index)].get();
}

TNLongAudioSource* TNAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    TNLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

void TNAudioManager::preloadBackgroundMusic(const std::string& filePath) { backgroundMusic_->load(filePath); }

void TNAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    backgroundMusic_->load(filePath);
    // -1 loops forever, 0 plays once.
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    // Otherwise the track stays loaded but silent.
    if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->play();
}

void TNAudioManager::stopBackgroundMusic() { backgroundMusic_->stop(); }

void TNAudioManager::pauseBackgroundMusic() { backgroundMusic_->pause(); }

void TNAudioManager::resumeBackgroundMusic() {
    if (!willPlayBackgroundMusic_ || mute_) return;
    // Only a paused track resumes; a stopped one does not restart.
    if (backgroundMusic_->paused()) backgroundMusic_->resume();
}

void TNAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

bool TNAudioManager::isBackgroundMusicPlaying() { return backgroundMusic_->isPlaying(); }

void TNAudioManager::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    mute_ = muteValue;
    soundEngine_->setMute(muteValue);
    for (auto& channel : audioSourceChannels_) channel->setMute(muteValue);
}

void TNAudioManager::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    soundEngine_->setEnabled(enabledValue);
    for (auto& channel : audioSourceChannels_) channel->setEnabled(enabledValue);
}

void TNAudioManager::setBackgroundMusicCompletionListener(const void* listener, std::function<void()> selector) {
    backgroundMusicCompletionListener_ = listener;
    backgroundMusicCompletionSelector_ = std::move(selector);
}

// Only the background music source has this manager as its delegate.
void TNAudioManager::tnAudioSourceDidFinishPlaying(TNLongAudioSource* audioSource) {
    if (backgroundMusicCompletionSelector_) backgroundMusicCompletionSelector_();
}

void TNAudioManager::setResignBehavior(int resignBehavior, bool autoHandle) {
    // Observers are added once; the behavior itself is updated on every call, even without
    // autoHandle.
    if (autoHandle && !isObservingAppEvents_) {
        auto& centre = TNNotificationCenter::defaultCenter();
        centre.addObserver(this, "UIApplicationWillResignActiveNotification", [this] { applicationWillResignActive(); });
        centre.addObserver(this, "UIApplicationDidBecomeActiveNotification", [this] { applicationDidBecomeActive(); });
        centre.addObserver(this, "UIApplicationWillTerminateNotification", [this] { applicationWillTerminate(); });
        isObservingAppEvents_ = true;
    }
    resignBehavior_ = resignBehavior;
}

void TNAudioManager::applicationWillResignActive() {
    resigned_ = true;
    audioSessionSetCategory(kCategoryAmbient);
    // 2 stops every channel; 1 remembers which were playing and where; any other value leaves them
    // alone.
    if (resignBehavior_ == 2) {
        for (auto& channel : audioSourceChannels_) channel->stop();
    } else if (resignBehavior_ == 1) {
        for (auto& channel : audioSourceChannels_) {
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                // The position is taken before stop(), which would lose it.
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
            } else {
                channel->setSystemPaused(false);
            }
            channel->stop();
        }
    }
}

void TNAudioManager::applicationDidBecomeActive() {
    if (!resigned_) return;
    resigned_ = false;
    // Reapplies the category and recomputes whether music may play, since other audio may have
    // started meanwhile.
    setMode(mode_);
    if (resignBehavior_ == 1 && willPlayBackgroundMusic_) {
        for (auto& channel : audioSourceChannels_) {
            if (channel->systemPaused()) {
                channel->resume();
                channel->setSystemPaused(false);
            }
        }
    }
}

void TNAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void TNAudioManager::beginInterruption() { audioSessionInterrupted(); }

void TNAudioManager::endInterruption() { audioSessionResumed(); }

void TNAudioManager::audioSessionInterrupted() {
    if (interrupted_) return;
    interrupted_ = true;
    // The session goes inactive and the context is detached; alGetError() clears any error that
    // leaves behind.
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void TNAudioManager::audioSessionResumed() {
    if (!interrupted_) return;
    interrupted_ = false;
    bool active = audioSessionSetActive(true);
    // Up to ten more tries, 500 ms apart, blocking the caller for as long as 5 s.
    for (int retry = 0; !active && retry < 10; ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        active = audioSessionSetActive(true);
    }
    // The engine's context is restored only when none is current.
    if (!alcGetCurrentContext() && soundEngine_->openALContext()) {
        alcMakeContextCurrent(soundEngine_->openALContext());
        alGetError();
    }
}

void TNAudioManager::badAlContextHandler() {
    // Acts only during an interruption that left no current context.
    if (interrupted_ && !alcGetCurrentContext()) audioSessionResumed();
}

}  // namespace Tonal

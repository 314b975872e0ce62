/*
 * Drives the owned AVAudioPlayer from the source's stored settings. load opens or rewinds the
 * player and then applies the stored volume and loop count. Mute and volume meet at the player:
 * while muted the player sits at 0, and volume_ keeps the wanted level for when mute is lifted.
 * Disabling pauses and rewinds the source, and play is then ignored until it is enabled again.
 * End-of-play and interruption callbacks from the player go out to the delegate and to the
 * will-play query.
 */
#include "Tonal/TNLongAudioSource.h"

#include "Tonal/TNUtilities.h"

namespace Tonal {

void TNLongAudioSource::load(const std::string& filePath) {
    if (state_ == 1 && filePath == audioSourceFilePath_) {
        // The same file: rewound in place, not opened again.
        pause();
        rewind();
    } else {
        // A different file replaces the loaded one: the old path and player are dropped before the
        // new player is made.
        if (state_ == 1) {
            audioSourceFilePath_.clear();
            audioSourcePlayer_.reset();
        }
        audioSourceFilePath_ = filePath;
        std::string path = TNUtilities::fullPathFromRelativePath(filePath);
        int error = 0;
        audioSourcePlayer_ = AVAudioPlayer::initWithContentsOfURL(path, &error);
        if (error == 0) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            // The delegate hears of a file change only when a new player opened without error,
            // never on a same-path rewind.
            if (delegate_) delegate_->tnAudioSourceFileDidChange(this);
        }
    }
    // A volume or loop count set before this load, even while nothing was loaded, reaches the
    // player here.
    audioSourcePlayer_->setVolume(volume_);
    audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
    state_ = 1;
}

void TNLongAudioSource::play() {
    // A disabled source ignores play. A successful play clears both the user pause and the system
    // pause flags.
    if (!enabled_) return;
    systemPaused_ = false;
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void TNLongAudioSource::stop() {
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void TNLongAudioSource::pause() {
    paused_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void TNLongAudioSource::rewind() {
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0.0);
}

void TNLongAudioSource::resume() {
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

bool TNLongAudioSource::isPlaying() {
    if (state_ != 1 || !audioSourcePlayer_) return false;
    return audioSourcePlayer_->isPlaying();
}

void TNLongAudioSource::setVolume(float newVolume) {
    volume_ = newVolume;
    // While muted, only the stored volume changes; the player stays at 0 until setMute(false)
    // gives it volume_.
    if (state_ == 1 && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(newVolume);
}

void TNLongAudioSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    // Muting sets the player to 0 without touching volume_. Example: volume 0.6, mute on, then
    // mute off puts the player back to 0.6.
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(muteValue ? 0.0f : volume_);
    mute_ = muteValue;
}

void TNLongAudioSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    if (!enabled_) {
        // Disabling leaves the player paused at its start, so a play after enabling again begins
        // from the top.
        pause();
        rewind();
    }
}

void TNLongAudioSource::setNumberOfLoops(int64_t loops) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(loops);
    // The count is stored even with no player, so the next load applies it.
    numberOfLoops_ = loops;
}

void TNLongAudioSource::audioPlayerDidFinishPlaying(AVAudioPlayer* player, bool successfully) {
    if (delegate_) delegate_->tnAudioSourceDidFinishPlaying(this);
}

void TNLongAudioSource::audioPlayerEndInterruption(AVAudioPlayer* player) {
    // On the background channel, the player stays silent after an interruption when the query says
    // music will not play.
    if (backgroundMusic_ && willPlayQuery_ && !willPlayQuery_(willPlayOwner_)) return;
    if (player) player->play();
}

}  // namespace Tonal

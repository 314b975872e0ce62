/*
 * Wraps one TNSystemSound. The two factories load it from a path or from bytes and hand it to
 * adopt, which stores it and routes its end-of-play callback to the delegate. Every other method
 * forwards to the sound when there is one, and otherwise does nothing or answers false or zero.
 */
#include "Tonal/AVAudioPlayer.h"

namespace Tonal {

std::unique_ptr<AVAudioPlayer> AVAudioPlayer::initWithContentsOfURL(const std::string& path, int* outError) {
    std::unique_ptr<AVAudioPlayer> player(new AVAudioPlayer());
    player->adopt(TNSystemSound::soundWithContentsOfFile(path));
    return player;
}

std::unique_ptr<AVAudioPlayer> AVAudioPlayer::initWithData(const std::vector<uint8_t>& data, int* outError) {
    std::unique_ptr<AVAudioPlayer> player(new AVAudioPlayer());
    player->adopt(TNSystemSound::soundWithData(data));
    return player;
}

void AVAudioPlayer::adopt(std::unique_ptr<TNSystemSound> sound) {
    player_ = std::move(sound);
    // The lambda holds this. player_ owns the sound, so the sound is destroyed together with the
    // player it points back to.
    if (player_) player_->setDidFinishPlaying([this](bool finished) { soundDidFinishPlaying(finished); });
}

void AVAudioPlayer::soundDidFinishPlaying(bool finished) {
    if (delegate_) delegate_->audioPlayerDidFinishPlaying(this, finished);
}

bool AVAudioPlayer::play() {
    if (!player_) return false;
    bool started = player_->play();
    if (!started) started = player_->resume();  // a paused sound refuses play
    return started;
}

void AVAudioPlayer::pause() {
    if (player_) player_->pause();
}

void AVAudioPlayer::stop() {
    if (player_) player_->stop();
}

bool AVAudioPlayer::isPlaying() { return player_ && player_->isPlaying(); }

void AVAudioPlayer::setVolume(float volume) {
    if (player_) player_->setVolume(volume);
}

float AVAudioPlayer::volume() { return player_ ? player_->volume() : 0.0f; }

void AVAudioPlayer::setNumberOfLoops(int64_t loops) {
    // Only the sign counts: a value of 3 plays once, and numberOfLoops then reads back 0, not 3.
    if (player_) player_->setLoops(loops < 0);
}

int64_t AVAudioPlayer::numberOfLoops() { return player_ && player_->loops() ? -1 : 0; }

void AVAudioPlayer::setCurrentTime(double seconds) {
    if (player_) player_->setCurrentTime(seconds);
}

double AVAudioPlayer::currentTime() { return player_ ? player_->currentTime() : 0.0; }

double AVAudioPlayer::duration() { return player_ ? player_->duration() : 0.0; }

int32_t TNGetAudioSessionProperty(uint32_t propertyId, uint32_t* ioDataSize, void* outData) { return 0; }

}  // namespace Tonal

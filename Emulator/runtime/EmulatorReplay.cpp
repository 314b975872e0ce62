// The runner's side of replay records: saving the level being played, playing a file back and
// listing the replay files in Documents.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Emulator/runtime/Emulator.h"
#include "platform/MainThreadQueue.h"
#include "Emulator/runtime/ReplayRecord.h"
#include "platform/Folders.h"
#include "log/Log.h"

void Emulator::saveReplay() {
    if (stepState_.load() == 1 && replay_) {
        replay_->save();
        return;
    }
    vy::log::warning("%s", "could not save replay; not ingame!");
}

void Emulator::startReplay(const char* fileName) {
    // The emulation thread reads the record every frame and the record's state goes into the
    // board, so neither may be replaced under a running frame. Asked from inside a frame (a
    // board watcher or a frame callback), the start is handed to the main thread; there the
    // thread is stopped and joined before anything is replaced.
    if (onEmulationThread()) {
        std::string name = fileName ? fileName : "";
        vy::runOnMainThread([this, name] { startReplay(name.c_str()); });
        return;
    }
    stop();
    pause();
    joinEndedThread();
    delete replay_;
    replay_ = new ReplayRecord();
    replay_->load(fileName ? fileName : "", false);
    if (!replay_->isLoaded()) {
        onExit();
        return;
    }
    stopped_.store(false);
    stepState_.store(2);
    registerCallback(replay_->getFrameCount(), &Emulator::endReplayCallback);
    resume();
}

void Emulator::listReplayFiles(std::vector<std::string>* names) {
    if (!names) return;
    names->clear();
    std::string folder = vy::documentsFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (struct dirent* entry = readdir(dir)) {
        const char* n = entry->d_name;
        size_t len = std::strlen(n);
        if (len <= 4 || std::strcmp(n + len - 4, ".rec") != 0) continue;
        struct stat st;
        std::string path = vy::joinPath(folder, n);
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names->push_back(n);
    }
    closedir(dir);
    std::sort(names->begin(), names->end());
}

// The application configuration shared by the front end and the emulation runtime.
#pragma once

class AppConfig {
public:
    static AppConfig* getInstance();

    void setEdition(int edition) { edition_ = edition; }
    int getEdition() const { return edition_; }
    // The frame step records replay inputs only in record mode 1.
    void setRecordMode(int mode) { recordMode_ = mode; }
    int getRecordMode() const { return recordMode_; }
    // 7 first game, 8 "vyfi", 9 "vyfi2", 10 "vyjet".
    void setGameId(int id) { gameId_ = id; }
    int getGameId() const { return gameId_; }
    // 0 arcade, 1 mission, 2 training.
    void setPlayMode(int mode) { playMode_ = mode; }
    int getPlayMode() const { return playMode_; }
    void setLandscapeLayout(int value) { landscapeLayout_ = value; }
    int isLandscapeLayout() const { return landscapeLayout_; }
    void setLandscapeScreen(int value) { landscapeScreen_ = value; }
    int isLandscapeScreen() const { return landscapeScreen_; }

private:
    AppConfig() = default;
    int edition_ = 0;
    int recordMode_ = 0;
    int gameId_ = 0;
    int playMode_ = 0;
    int landscapeLayout_ = 1;
    int landscapeScreen_ = 1;
};

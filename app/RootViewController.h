// The application's one view controller: builds the view hierarchy the game window shows (the
// root view with the engine's GL view, a ZM_EAGLView, as its first subview), registers with the
// Game Center bridge, and shows the once-only prompt inviting the player to rate the game.
// "askedForRating" is read and written directly in the user defaults, not through the engine's
// settings store. Main thread only (the bridge hands requests from other threads over).
#pragma once

#include <mutex>

class ZM_EAGLView;

class RootViewController {
public:
    static const char* kStorePageKey;
    static const char* kDefaultStorePage;

    // Created on first use under a class-wide lock; never destroyed.
    static RootViewController* sharedInstance();

    // Builds the views the first time; later calls leave them untouched.
    void awakeFromNib();
    ZM_EAGLView* glView() const { return glView_; }
    bool viewsBuilt() const { return viewsBuilt_; }

    // The rating prompt, unless "askedForRating" is set; the user defaults are written through
    // either way.
    void rateThisApp();
    // The prompt's answer: 1000 opens the store page and stores "askedForRating" (edition 7
    // only), 1001 stores nothing, 1002 stores "askedForRating".
    void alertView(int returnCode);

    int popupId() const { return _popupId; }

private:
    RootViewController() {}

    ZM_EAGLView* glView_ = nullptr;
    int _popupId = 0;
    bool viewsBuilt_ = false;
};

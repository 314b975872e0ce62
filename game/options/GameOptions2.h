// The game options: the interface language (applied at once, this screen included), autofire
// (stored when the screen is left) and the way to the key configuration of player 1 or 2. Opened
// from the settings screen or back from the key configuration; its back tab returns to a new
// settings screen. Main thread only.
#pragma once

#include <string>

#include "game/options/OptionsFrame.h"
#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

namespace g2d {
class GxLabelTTF;
class GxMenu;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class GameOptions2 : public ZelGxLayer {
public:
    // The numbers stored in "playMenuChoice" (the items' tags).
    enum Choice : int { Back = 0, PlayerOneControls = 20, PlayerTwoControls = 30 };
    // Tags of the labels.
    enum LabelTag : int { BackLabel = 10, LanguageLabel = 11, AutofireLabel = 12, LanguageNameLabel = 13,
                          ControlsLabel = 14 };

    static g2d::GxScene* createScene();
    static GameOptions2* create();
    // The language the button steps to from a language id, and the key of the name shown for it.
    static int nextLanguageId(int language);
    static const char* languageNameKey(int language);

    ~GameOptions2() override = default;
    bool init() override;
    void keyBackClicked() override;
    virtual void backClicked(g2d::GxObject* sender);

    g2d::GxLabelTTF* createLanguageLabel(int language, const char* fontName, float fontSize);
    void toggleAutofire(g2d::GxObject* sender);
    void nextLanguage(g2d::GxObject* sender);
    void menuCallback(g2d::GxObject* item);
    void loopCloud(g2d::GxNode* cloud);
    void goToChosenScene(g2d::GxNode* node);

    int language() const { return language_; }
    int autofireState() const { return autofire_; }
    g2d::GxMenuItemSprite* languageButton() const { return languageButton_; }
    g2d::GxMenuItemSprite* autofireButton() const { return autofireButton_; }
    g2d::GxMenuItemSprite* controlsButton(int player) const { return player == 2 ? playerTwo_ : playerOne_; }
    g2d::GxLabelTTF* languageNameLabel() const { return languageName_; }
    // The label of a button (its child tagged as above), or null.
    static g2d::GxLabelTTF* buttonLabel(g2d::GxMenuItemSprite* button, int tag);

private:
    void refreshTexts();
    std::string autofireText() const;
    // Replaces the button's label by a new one of the text, fitted, centred and tagged.
    g2d::GxLabelTTF* labelButton(g2d::GxMenuItemSprite* button, const std::string& text, int tag, int fontSize);
    void labelLanguagePlate();

    float width_ = 0, height_ = 0;
    SceneHelper helper_;
    int language_ = 0;
    int autofire_ = 1;
    bool leaving_ = false;
    std::string autofireCaption_;
    OptionsFrame::Space space_;
    g2d::GxMenuItemSprite* backTab_ = nullptr;
    g2d::GxMenuItemSprite* autofireButton_ = nullptr;
    g2d::GxMenuItemSprite* languageButton_ = nullptr;
    g2d::GxMenuItemSprite* playerOne_ = nullptr;
    g2d::GxMenuItemSprite* playerTwo_ = nullptr;
    g2d::GxLabelTTF* languageName_ = nullptr;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxSprite* jet_ = nullptr;
    g2d::GxSprite* jetOverlay_ = nullptr;
    g2d::GxSprite* panel_ = nullptr;
    g2d::GxSprite* namePlate_ = nullptr;
    g2d::GxMenu* menu_ = nullptr;
};

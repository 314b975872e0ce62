/*
 * Builds the game options layer: a jet flying into place over a panel, four option buttons with
 * centred labels, a plate naming the current language, a back tab and drifting clouds, most of it
 * fading in after a short wait. The language button steps through a fixed cycle, reloads the
 * strings and rebuilds every label, while the autofire button only flips a value kept in the
 * layer. Choosing player 1 or 2 controls, or the back tab, stores the item's tag in
 * "playMenuChoice" and fades everything out once. goToChosenScene then reads that tag back, stores
 * autofire and replaces the scene after clearing the node pointers.
 */
#include "game/options/GameOptions2.h"

#include "engine/actions/GxCallFuncN.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenu.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/options/KeyConfiguration.h"
#include "game/options/Settings.h"
#include "game/services/MenuBackdrop.h"
#include "game/services/MenuMusic.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// Buttons, their labels and the name plate wait for the jet to land.
const float kGameOptionsFadeDelay = 0.8f;
// The jet's scale-up and its move both last this long, so it arrives just as the delayed buttons
// begin to fade in.
const float kJetFlightSeconds = 0.8f;

// Builds a fresh wait-then-fade sequence on each call, so every node runs its own action; the fade
// length comes from OptionsFrame.
GxAction* delayedFadeIn() {
    return GxSequence::create(GxDelayTime::create(kGameOptionsFadeDelay), GxFadeIn::create(OptionsFrame::kFadeSeconds),
                              nullptr);
}

// Looks the key up in whichever language StringsLoader currently has loaded, so calls made after
// nextLanguage return the new texts.
std::string localised(const char* key) { return StringsLoader::getInstance()->getText(key); }

}  // namespace

// Returns null, not an empty scene, when the layer fails to initialise.
GxScene* GameOptions2::createScene() {
    GameOptions2* layer = create();
    if (!layer) return nullptr;
    GxScene* scene = GxScene::create();
    scene->addChild(layer);
    return scene;
}

// Two-phase construction: a failed init deletes the object at once, and a good one is handed to
// autorelease, so the caller does not own it.
GameOptions2* GameOptions2::create() {
    GameOptions2* layer = new GameOptions2();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Steps English, French, German, Italian, Russian, Spanish, Japanese, Korean, Portuguese and back
// to English. For example Korean gives Portuguese, and Portuguese falls to the default and gives
// English, as does any id outside the cycle.
int GameOptions2::nextLanguageId(int language) {
    switch (language) {
    case StringsLoader::English: return StringsLoader::French;
    case StringsLoader::French: return StringsLoader::German;
    case StringsLoader::German: return StringsLoader::Italian;
    case StringsLoader::Italian: return StringsLoader::Russian;
    case StringsLoader::Russian: return StringsLoader::Spanish;
    case StringsLoader::Spanish: return StringsLoader::Japanese;
    case StringsLoader::Japanese: return StringsLoader::Korean;
    case StringsLoader::Korean: return StringsLoader::Portuguese;
    default: return StringsLoader::English;  // Portuguese, and the languages the button skips
    }
}

// Any id without its own case, English included, maps to "english_label".
const char* GameOptions2::languageNameKey(int language) {
    switch (language) {
    case StringsLoader::French: return "french_label";
    case StringsLoader::Japanese: return "japanese_label";
    case StringsLoader::German: return "german_label";
    case StringsLoader::Italian: return "italian_label";
    case StringsLoader::Spanish: return "spanish_label";
    case StringsLoader::Portuguese: return "portuguese_label";
    case StringsLoader::Russian: return "russian_label";
    case StringsLoader::Korean: return "korean_label";
    default: return "english_label";
    }
}

// A null button and a child of that tag that is not a GxLabelTTF both give null, so callers test
// one pointer.
GxLabelTTF* GameOptions2::buttonLabel(GxMenuItemSprite* button, int tag) {
    return button ? dynamic_cast<GxLabelTTF*>(button->getChildByTag(tag)) : nullptr;
}

bool GameOptions2::init() {
    if (!ZelGxLayer::init()) return false;
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // createSpace supplies the parent node and the size that every position below is computed
    // from.
    space_ = OptionsFrame::createSpace(this, helper_);
    width_ = space_.width;
    height_ = space_.height;
    const float W = width_, H = height_;
    const GxSize size(W, H);
    GxNode* parent = space_.parent;

    // Clearing the select-mode flag makes a key configuration opened from here come back here
    // rather than to the select mode screen.
    settings->setBoolForKey("commingFromSelectMode", false);
    // Outside a game the players start on the keyboard again.
    if (!settings->getBoolForKey("comeFromEmuScene", false)) {
        settings->setIntegerForKey("p1_joystickID", -1);
        settings->setIntegerForKey("p2_joystickID", -1);
    }
    setKeypadEnabled(false);
    setTouchEnabled(true);

    // language_ defaults to 0 and autofire_ to 1 when nothing is stored; any stored autofire other
    // than 0 or 1 shows as an empty label.
    language_ = settings->getIntegerForKey("language", 0);
    autofire_ = settings->getIntegerForKey("autofireState", 1);
    autofireCaption_ = localised("autofire_button");

    logo_ = OptionsFrame::addLogo(helper_, space_);
    jet_ = helper_.createImageSprite("jet_vyrdan");
    if (jet_) {
        // The jet starts small, high and to the right: with W=960 and H=640 it starts at (640,
        // 512) at scale 0.2, and the actions at the end of init bring it to (482.4, 200), the
        // overlay's spot, at full scale.
        jet_->setPosition(GxPoint(W - W / 3, H - H / 5));
        jet_->setScale(0.2f);
        jet_->setOpacity(0);
        parent->addChild(jet_, 2);
    }
    // The overlay is drawn at z 3, over the jet at z 2.
    jetOverlay_ = helper_.createImageSprite("jet_vyrdan_layer");
    if (jetOverlay_) {
        jetOverlay_->setPosition(GxPoint(W / 1.99f, H / 3.2f));
        jetOverlay_->setOpacity(0);
        parent->addChild(jetOverlay_, 3);
    }
    panel_ = helper_.createBackground("bg_gameoptions_vide", this);
    if (panel_) {
        panel_->setScale(1.0f);
        panel_->setPosition(GxPoint(W / 2, H / 2));
        panel_->setOpacity(0);
        parent->addChild(panel_, 0);
    }
    namePlate_ = helper_.createMenuSprite("full_slide");
    if (namePlate_) {
        // Without a logo the plate is placed as if a logo of no height stood at (W/2, H - H/6);
        // with one it sits half the logo's height plus 20 points below the logo's position.
        const GxPoint logoAt = logo_ ? logo_->getPosition() : GxPoint(W / 2, H - H / 6);
        const float logoHeight = logo_ ? logo_->getContentSize().height : 0;
        namePlate_->setPosition(GxPoint(logoAt.x, logoAt.y - logoHeight / 2 - 20));
        namePlate_->setOpacity(0);
        parent->addChild(namePlate_, 9);
    }

    backTab_ = OptionsFrame::createBackTab(helper_, space_, this, menu_selector(GameOptions2::backClicked));
    // Each rollover button starts transparent; a missing image gives null, which every later use
    // checks.
    auto button = [&](float x, float y, MenuItemSelector selector) {
        GxMenuItemSprite* item = helper_.createRolloverMenuItem("btn_gameoptions", this, selector);
        if (item) {
            item->setPosition(GxPoint(x, y));
            item->setOpacity(0);
        }
        return item;
    };
    autofireButton_ = button(W / 2 + 185, H / 2 - 115, menu_selector(GameOptions2::toggleAutofire));
    languageButton_ = button(W / 2 + 110, H / 2 - 215, menu_selector(GameOptions2::nextLanguage));
    playerOne_ = button(W / 2 - 175, H / 2 - 90, menu_selector(GameOptions2::menuCallback));
    // The controls buttons carry their Choice tag, which menuCallback stores as the choice of the
    // next screen.
    if (playerOne_) playerOne_->setTag(PlayerOneControls);
    playerTwo_ = button(W / 2 - 175, H / 2 - 150, menu_selector(GameOptions2::menuCallback));
    if (playerTwo_) {
        playerTwo_->setTag(PlayerTwoControls);
        // The second button is flipped vertically to mirror the first; labelButton flips its label
        // back so the text reads upright.
        playerTwo_->setScaleY(-playerTwo_->getScaleY());
    }
    const int labelSize = helper_.getLabelFontSize();
    const int largeSize = helper_.useLargeFontSize();
    // Labels are made on the transparent buttons and hidden too, so they can fade in with them;
    // only the autofire label uses the large font size.
    for (GxLabelTTF* label : {labelButton(autofireButton_, autofireText(), AutofireLabel, largeSize),
                              labelButton(languageButton_, localised("language_button"), LanguageLabel, labelSize),
                              labelButton(playerOne_, localised("controls_p1_button"), ControlsLabel, labelSize),
                              labelButton(playerTwo_, localised("controls_p2_button"), ControlsLabel, labelSize)})
        if (label) label->setOpacity(0);
    // Puts the language's name on the plate; without a plate languageName_ stays null.
    labelLanguagePlate();
    if (languageName_) languageName_->setOpacity(0);

    // One menu holds the back tab and the four buttons at z 10, above the plate at 9, the jet at 2
    // and the clouds at 1.
    menu_ = GxMenu::create();
    for (GxMenuItemSprite* item : {backTab_, autofireButton_, languageButton_, playerOne_, playerTwo_})
        if (item) menu_->addChild(item);
    menu_->setPosition(GxPoint(0, 0));
    parent->addChild(menu_, 10);

    for (GxSprite*& cloud : clouds_) {
        cloud = MenuBackdrop::createCloud(helper_, size);
        if (cloud) parent->addChild(cloud, 1);
    }

    // The three actions run together: the scale to 1 and the move both take 0.8 s, while the fade
    // uses the frame's fade length.
    if (jet_) {
        jet_->runAction(GxScaleTo::create(kJetFlightSeconds, 1.0f));
        jet_->runAction(GxFadeIn::create(OptionsFrame::kFadeSeconds));
        jet_->runAction(GxMoveTo::create(kJetFlightSeconds, GxPoint(W / 1.99f, H / 3.2f)));
    }
    for (GxMenuItemSprite* item : {autofireButton_, languageButton_, playerOne_, playerTwo_}) {
        if (!item) continue;
        item->runAction(delayedFadeIn());
        // Each button carries only one of these tags, so one label per button fades in with it.
        for (int tag : {AutofireLabel, LanguageLabel, ControlsLabel})
            if (GxLabelTTF* label = buttonLabel(item, tag)) label->runAction(delayedFadeIn());
    }
    for (GxNode* node : {static_cast<GxNode*>(jetOverlay_), static_cast<GxNode*>(namePlate_),
                         static_cast<GxNode*>(languageName_)})
        if (node) node->runAction(delayedFadeIn());
    // The panel fades in at once, without the 0.8 s wait.
    if (panel_) panel_->runAction(GxFadeIn::create(OptionsFrame::kFadeSeconds));
    // The back tab's corner entry starts after the same 0.8 s wait as the buttons.
    if (backTab_)
        backTab_->runAction(GxSequence::create(
            GxDelayTime::create(kGameOptionsFadeDelay),
            static_cast<GxFiniteTimeAction*>(MenuBackdrop::cornerEntry(backTab_, true)), nullptr));
    // The drift calls back loopCloud, which loops a cloud within this screen's size.
    MenuBackdrop::startCloudDrift(clouds_[0], clouds_[1], size, this, callfuncN_selector(GameOptions2::loopCloud));
    return true;
}

// Joins the caption and the localised yes or no; for example autofire_ 1 gives the caption
// followed by the "yes_label" text, and a value outside 0 and 1 gives an empty string.
std::string GameOptions2::autofireText() const {
    if (autofire_ != 0 && autofire_ != 1) return std::string();
    return autofireCaption_ + localised(autofire_ ? "yes_label" : "no_label");
}

// Any older label with the same tag is removed first, so calling this again on a language change
// replaces the text instead of stacking labels. The label is fitted and centred within the
// button's unscaled size, because as a child it takes on the button's scale.
GxLabelTTF* GameOptions2::labelButton(GxMenuItemSprite* button, const std::string& text, int tag, int fontSize) {
    if (!button) return nullptr;
    button->removeChildByTag(tag, true);
    const GxSize own = MenuBackdrop::unscaledSize(button);
    GxLabelTTF* label = OptionsFrame::createFittedLabel(helper_, text, own, fontSize);
    label->setPosition(GxPoint(own.width / 2, own.height / 2));
    // A mirrored or upside-down button keeps its text readable.
    if (button->getScaleX() < 0) label->setScaleX(-label->getScaleX());
    if (button->getScaleY() < 0) label->setScaleY(-label->getScaleY());
    label->setTag(tag);
    button->addChild(label, 11);
    return label;
}

// The old name label is removed before a new one is made, so languageName_ always points at the
// plate's current child.
void GameOptions2::labelLanguagePlate() {
    if (!namePlate_) return;
    if (languageName_) namePlate_->removeChild(languageName_, true);
    languageName_ = createLanguageLabel(language_, SceneHelper::getMenuFontName(), float(helper_.getLabelFontSize()));
    const GxSize own = MenuBackdrop::unscaledSize(namePlate_);
    helper_.fitLabel(languageName_, own.width, own.height, 0.85f, 0.38f);
    languageName_->setPosition(GxPoint(own.width / 2, own.height / 2));
    languageName_->setTag(LanguageNameLabel);
    namePlate_->addChild(languageName_, 11);
}

GxLabelTTF* GameOptions2::createLanguageLabel(int language, const char* fontName, float fontSize) {
    return GxLabelTTF::create(localised(languageNameKey(language)).c_str(), fontName, fontSize);
}

void GameOptions2::loopCloud(GxNode* cloud) { MenuBackdrop::loopCloud(cloud, GxSize(width_, height_)); }

// Any value other than 1 becomes 1, so a stored 2 turns into 1 on the first press; the new value
// is stored only when the screen is left, in goToChosenScene.
void GameOptions2::toggleAutofire(GxObject*) {
    playSoundEffect("select_effect.wav");
    autofire_ = autofire_ == 1 ? 0 : 1;
    if (GxLabelTTF* label = buttonLabel(autofireButton_, AutofireLabel)) label->setString(autofireText().c_str());
}

// The next language's strings are loaded before the refresh, so every localised call in
// refreshTexts reads the new language.
void GameOptions2::nextLanguage(GxObject*) {
    playSoundEffect("select_effect.wav");
    language_ = nextLanguageId(language_);
    StringsLoader::getInstance()->loadLanguage(language_);
    refreshTexts();
}

void GameOptions2::refreshTexts() {
    // The font name follows the language just stored.
    const int labelSize = helper_.getLabelFontSize();
    // The back tab is relabelled here too, under OptionsFrame's own label tag.
    if (backTab_) labelButton(backTab_, localised("back_button"), OptionsFrame::kBackLabelTag, labelSize);
    // The caption is cached, so it has to be reloaded before autofireText joins it with yes or no.
    autofireCaption_ = localised("autofire_button");
    labelButton(autofireButton_, autofireText(), AutofireLabel, helper_.useLargeFontSize());
    labelButton(languageButton_, localised("language_button"), LanguageLabel, labelSize);
    labelButton(playerOne_, localised("controls_p1_button"), ControlsLabel, labelSize);
    labelButton(playerTwo_, localised("controls_p2_button"), ControlsLabel, labelSize);
    // language_ is read back from the stored setting rather than kept from nextLanguage, so the
    // plate names the stored language.
    language_ = GxUserDefault::sharedUserDefault()->getIntegerForKey("language", 0);
    labelLanguagePlate();
}

// The keyboard back key goes the same way as a tap on the back tab.
void GameOptions2::keyBackClicked() { backClicked(backTab_); }

void GameOptions2::backClicked(GxObject*) { menuCallback(backTab_); }

void GameOptions2::menuCallback(GxObject* item) {
    // The keyboard stays live while leaving: a second back press must not leave twice.
    if (leaving_) return;
    leaving_ = true;
    // Touch on the menu is turned off so no other button starts a second exit while the fades run.
    if (menu_) menu_->setTouchEnabled(false);
    playSoundEffect("select_effect.wav");
    // A null item counts as Back; otherwise the item's tag is stored, and goToChosenScene sends
    // any tag other than 20 and 30 to the settings screen.
    const int choice = item ? static_cast<GxNode*>(item)->getTag() : Back;
    GxUserDefault::sharedUserDefault()->setIntegerForKey("playMenuChoice", choice);

    MenuBackdrop::fadeOut(logo_);
    if (backTab_) backTab_->runAction(MenuBackdrop::cornerExit(backTab_, true));
    for (GxNode* node : {static_cast<GxNode*>(jet_), static_cast<GxNode*>(jetOverlay_), static_cast<GxNode*>(panel_),
                         static_cast<GxNode*>(namePlate_)})
        MenuBackdrop::fadeOut(node);
    for (GxMenuItemSprite* button : {autofireButton_, languageButton_, playerOne_, playerTwo_}) {
        if (!button) continue;
        MenuBackdrop::fadeOut(button);
        for (int tag : {AutofireLabel, LanguageLabel, ControlsLabel}) MenuBackdrop::fadeOut(buttonLabel(button, tag));
    }
    // The scene change waits for the name label's fade; without that label the same delay runs on
    // the layer, so the change follows the fades in both cases.
    GxCallFuncN* done = GxCallFuncN::create(this, callfuncN_selector(GameOptions2::goToChosenScene));
    if (languageName_)
        languageName_->runAction(GxSequence::create(GxFadeOut::create(OptionsFrame::kFadeSeconds), done, nullptr));
    else
        OptionsFrame::runLater(this, OptionsFrame::kFadeSeconds, done);
    MenuBackdrop::fadeOutCloud(clouds_[0]);
    MenuBackdrop::fadeOutCloud(clouds_[1]);
}

void GameOptions2::goToChosenScene(GxNode*) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    GxScene* next = nullptr;
    // The choice is read back from settings as menuCallback stored it; 0 is used when nothing is
    // stored.
    switch (settings->getIntegerForKey("playMenuChoice", 0)) {
    case PlayerTwoControls:
        // Tells the key configuration screen which player to edit: 2 here, 1 for player one.
        settings->setIntegerForKey("playerKeyConfigurationManaged", 2);
        next = SceneHelper::createOwnScene(&KeyConfiguration::createScene);
        break;
    case PlayerOneControls:
        settings->setIntegerForKey("playerKeyConfigurationManaged", 1);
        next = SceneHelper::createOwnScene(&KeyConfiguration::createScene);
        break;
    default:
        next = Settings::createScene();
        break;
    }
    // Autofire is stored whichever screen comes next, and even when none could be created.
    settings->setIntegerForKey("autofireState", autofire_);
    if (!next) return;
    setTouchEnabled(false);
    setKeyboardEnabled(false);
    // Pointers are cleared before the replacement so nothing in this layer refers to nodes that
    // leave with the old scene; menu_ is cleared just after it.
    backTab_ = autofireButton_ = languageButton_ = playerOne_ = playerTwo_ = nullptr;
    languageName_ = nullptr;
    logo_ = clouds_[0] = clouds_[1] = jet_ = jetOverlay_ = panel_ = namePlate_ = nullptr;
    MenuBackdrop::replaceScene(this, next);
    menu_ = nullptr;
}

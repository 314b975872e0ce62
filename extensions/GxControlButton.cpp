/*
 * Implements a push button whose title text, title colour, label node and nine-slice background
 * are stored per control state in four dictionaries keyed by the state bit, with lookups falling
 * back to the Normal entry. needsLayout reads the current state's entries, shows that label over
 * that background, sizes the background and sets the button's content size to cover both. Touch
 * handlers push and release the button, toggle the highlighted flag and send the control events.
 * setHighlighted also sets the state and runs a short scale action. m_parentInited keeps layout
 * off until init has created the tables.
 */
#include "extensions/GxControlButton.h"

#include "engine/actions/GxScaleTo.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxString.h"
#include "engine/input/GxTouch.h"
#include "engine/label_nodes/GxLabelBMFont.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "extensions/GxColor3bObject.h"
#include "extensions/GxControlUtils.h"
#include "extensions/GxScale9Sprite.h"

namespace g2d {
namespace extension {

namespace {

// Default title colour, the fallback when no colour entry exists for a state or Normal, and the
// layer colour set in init.
const gxColor3B kWhite = {255, 255, 255};

// The label interfaces of a node, null when either is missing.
GxLabelProtocol* labelOf(GxNode* node)
{
    // dynamic_cast yields null both for a null node and for a node without the interface; callers
    // test the result before using it.
    return dynamic_cast<GxLabelProtocol*>(node);
}

GxRGBAProtocol* colourOf(GxNode* node)
{
    return dynamic_cast<GxRGBAProtocol*>(node);
}

// The table's entry for the state, else Normal's.
GxObject* lookup(GxDictionary* table, GxControlState state)
{
    if (!table)
        return nullptr;
    // The state bit is the key, so a Highlighted (2) lookup with no entry of its own returns
    // Normal's (1) entry, and null when Normal has none either.
    if (GxObject* value = table->objectForKey(static_cast<intptr_t>(state)))
        return value;
    return table->objectForKey(static_cast<intptr_t>(GxControlStateNormal));
}

}  // namespace

// Zoom and m_parentInited start false, so the virtual setters that GxControl::init calls reach the
// overrides below without running a layout or a scale action.
GxControlButton::GxControlButton()
    : m_currentTitle(nullptr),
      m_currentTitleColor(kWhite),
      m_doesAdjustBackgroundImage(false),
      m_titleLabel(nullptr),
      m_backgroundSprite(nullptr),
      m_zoomOnTouchDown(false),
      m_isPushed(false),
      m_parentInited(false),
      m_titleDispatchTable(nullptr),
      m_titleColorDispatchTable(nullptr),
      m_titleLabelDispatchTable(nullptr),
      m_backgroundSpriteDispatchTable(nullptr),
      m_marginV(2),
      m_marginH(8)
{
}

GxControlButton::~GxControlButton()
{
    // Every retained field is released once. Labels and backgrounds are also held by the tables
    // and the child list, so their release here does not remove them from either.
    GxObject* held[] = {m_currentTitle,
                        m_titleLabel,
                        m_backgroundSpriteDispatchTable,
                        m_titleLabelDispatchTable,
                        m_titleColorDispatchTable,
                        m_titleDispatchTable,
                        m_backgroundSprite};
    for (GxObject* object : held)
        if (object)
            object->release();
}

// Creation.

GxControlButton* GxControlButton::create()
{
    return gxCreateWith<GxControlButton>([](GxControlButton* b) { return b->init(); });
}

GxControlButton* GxControlButton::create(GxNode* label, GxScale9Sprite* backgroundSprite)
{
    return gxCreateWith<GxControlButton>([&](GxControlButton* b) { return b->initWithLabelAndBackgroundSprite(label, backgroundSprite); });
}

GxControlButton* GxControlButton::create(const std::string& title, const std::string& fontName, float fontSize)
{
    return gxCreateWith<GxControlButton>([&](GxControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

GxControlButton* GxControlButton::create(GxScale9Sprite* sprite)
{
    return gxCreateWith<GxControlButton>([&](GxControlButton* b) { return b->initWithBackgroundSprite(sprite); });
}

bool GxControlButton::init()
{
    // The default button is an empty Helvetica 12-point label on an empty nine-slice background.
    return initWithLabelAndBackgroundSprite(GxLabelTTF::create("", "Helvetica", 12), GxScale9Sprite::create());
}

bool GxControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                          float fontSize)
{
    return initWithLabelAndBackgroundSprite(GxLabelTTF::create(title.c_str(), fontName.c_str(), fontSize),
                                            GxScale9Sprite::create());
}

bool GxControlButton::initWithBackgroundSprite(GxScale9Sprite* sprite)
{
    return initWithLabelAndBackgroundSprite(GxLabelTTF::create("", "Arial", 30), sprite);
}

bool GxControlButton::initWithLabelAndBackgroundSprite(GxNode* label, GxScale9Sprite* backgroundSprite)
{
    // Base init must come first; while it runs, needsLayout returns at once because m_parentInited
    // is still false.
    if (!GxControl::init())
        return false;
    // Layout reads the label through both interfaces and places the background: a button
    // without either is refused instead of failing later.
    GxLabelProtocol* text = labelOf(label);
    GxRGBAProtocol* colour = colourOf(label);
    if (!text || !colour || !backgroundSprite)
        return false;

    // From here needsLayout does its work. The four tables are created before any per-state setter
    // runs, because those setters use the tables without a null check.
    m_parentInited = true;
    setTitleDispatchTable(GxDictionary::create());
    setTitleColorDispatchTable(GxDictionary::create());
    setTitleLabelDispatchTable(GxDictionary::create());
    setBackgroundSpriteDispatchTable(GxDictionary::create());
    setTouchEnabled(true);

    m_isPushed = false;
    m_zoomOnTouchDown = true;
    // Clears any current title so the layouts that follow start with none.
    gxAssignRetained(m_currentTitle, static_cast<GxString*>(nullptr));
    // Both calls lay out with empty tables, which leaves no label or background and a zero content
    // size. A zero preferred size then sets background adjustment on again.
    setAdjustBackgroundImage(true);
    setPreferredSize(GxSizeZero);
    m_zoomOnTouchDown = true;

    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(GxPoint(0.5f, 0.5f));
    // These only set the current fields; the first real layout replaces them with the table
    // entries.
    setTitleLabel(label);
    setBackgroundSprite(backgroundSprite);

    setColor(kWhite);
    setOpacity(255);
    setOpacityModifyRGB(true);

    // The label's own text becomes Normal's title, and "" when the label returns none.
    setTitleForState(GxString::create(text->getString() ? text->getString() : ""), GxControlStateNormal);
    setTitleColorForState(colour->getColor(), GxControlStateNormal);
    // Label and background become Normal's entries, so every state without its own entries falls
    // back to them.
    setTitleLabelForState(label, GxControlStateNormal);
    setBackgroundSpriteForState(backgroundSprite, GxControlStateNormal);

    setLabelAnchorPoint(GxPoint(0.5f, 0.5f));
    needsLayout();
    return true;
}

// Flags and zoom.

void GxControlButton::setEnabled(bool enabled)
{
    // The base setter already lays out; this second pass runs after it.
    GxControl::setEnabled(enabled);
    needsLayout();
}

void GxControlButton::setSelected(bool selected)
{
    GxControl::setSelected(selected);
    needsLayout();
}

void GxControlButton::setHighlighted(bool highlighted)
{
    // The state is set before the base call so any layout run from there sees it. Unhighlighting
    // sets Normal even on a disabled or selected button.
    m_eState = highlighted ? GxControlStateHighlighted : GxControlStateNormal;
    GxControl::setHighlighted(highlighted);
    // A zoom still running, found by its tag, is stopped so two scale actions never compete.
    if (GxAction* zoom = getActionByTag(kZoomActionTag))
        stopAction(zoom);
    needsLayout();
    if (m_zoomOnTouchDown) {
        // For example, a highlighted, enabled and unselected button scales to 1.1. Unhighlighting,
        // or a selected button, returns to 1.0.
        const float scale = isHighlighted() && isEnabled() && !isSelected() ? 1.1f : 1.0f;
        GxAction* zoom = GxScaleTo::create(0.05f, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

// Properties.

void GxControlButton::setTitleLabel(GxNode* label)
{
    // Only the retained reference changes: the node is neither added as a child nor stored in a
    // table.
    gxAssignRetained(m_titleLabel, label);
}

void GxControlButton::setBackgroundSprite(GxScale9Sprite* sprite)
{
    gxAssignRetained(m_backgroundSprite, sprite);
}

void GxControlButton::setTitleDispatchTable(GxDictionary* table)
{
    gxAssignRetained(m_titleDispatchTable, table);
}

void GxControlButton::setTitleColorDispatchTable(GxDictionary* table)
{
    gxAssignRetained(m_titleColorDispatchTable, table);
}

void GxControlButton::setTitleLabelDispatchTable(GxDictionary* table)
{
    gxAssignRetained(m_titleLabelDispatchTable, table);
}

void GxControlButton::setBackgroundSpriteDispatchTable(GxDictionary* table)
{
    gxAssignRetained(m_backgroundSpriteDispatchTable, table);
}

// The horizontal margin comes first, the reverse of the field order.
void GxControlButton::setMargins(int marginH, int marginV)
{
    m_marginV = marginV;
    m_marginH = marginH;
    needsLayout();
}

void GxControlButton::setAdjustBackgroundImage(bool adjust)
{
    m_doesAdjustBackgroundImage = adjust;
    needsLayout();
}

void GxControlButton::setPreferredSize(GxSize size)
{
    // The size is stored in both branches. Only backgrounds already in the table get it now; later
    // ones get it in setBackgroundSpriteForState.
    if (size.width == 0 && size.height == 0) {
        m_doesAdjustBackgroundImage = true;
    } else {
        m_doesAdjustBackgroundImage = false;
        if (GxDictionary* table = m_backgroundSpriteDispatchTable)
            for (GxDictElement* e = table->getFirstElement(); e; e = e->next())
                static_cast<GxScale9Sprite*>(e->getObject())->setPreferredSize(size);
    }
    m_preferredSize = size;
    needsLayout();
}

void GxControlButton::setLabelAnchorPoint(GxPoint point)
{
    m_labelAnchorPoint = point;
    // The point is kept so each layout applies it again to whichever label becomes current.
    if (m_titleLabel)
        m_titleLabel->setAnchorPoint(point);
}

uint8_t GxControlButton::getOpacity()
{
    return GxLayerRGBA::getOpacity();
}

void GxControlButton::setOpacity(uint8_t opacity)
{
    GxLayerRGBA::setOpacity(opacity);
    // Only backgrounds in the table receive the opacity; title labels are left as they are.
    if (GxDictionary* table = m_backgroundSpriteDispatchTable)
        for (GxDictElement* e = table->getFirstElement(); e; e = e->next())
            static_cast<GxScale9Sprite*>(e->getObject())->setOpacity(opacity);
}

// Per-state entries.

GxString* GxControlButton::getTitleForState(GxControlState state)
{
    // Before init creates the table this returns a new "" string. Afterwards lookup can return
    // null when neither the state nor Normal has a title.
    if (!m_titleDispatchTable)
        return GxString::create("");
    return static_cast<GxString*>(lookup(m_titleDispatchTable, state));
}

void GxControlButton::setTitleForState(GxString* title, GxControlState state)
{
    // Passing a null title only removes the state's entry, so that state falls back to Normal's
    // title.
    m_titleDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    if (title)
        m_titleDispatchTable->setObject(title, static_cast<intptr_t>(state));
    // Only the current state triggers a layout. A change to Normal's entry while the current state
    // falls back to it shows at the next layout.
    if (getState() == state)
        needsLayout();
}

gxColor3B GxControlButton::getTitleColorForState(GxControlState state)
{
    if (GxColor3bObject* colour = static_cast<GxColor3bObject*>(lookup(m_titleColorDispatchTable, state)))
        return colour->value;
    return kWhite;
}

void GxControlButton::setTitleColorForState(gxColor3B color, GxControlState state)
{
    // The colour is wrapped in an object because the tables hold objects; each call replaces the
    // earlier entry.
    GxColor3bObject* colour = new GxColor3bObject(color);
    colour->autorelease();
    m_titleColorDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    m_titleColorDispatchTable->setObject(colour, static_cast<intptr_t>(state));
    if (getState() == state)
        needsLayout();
}

GxNode* GxControlButton::getTitleLabelForState(GxControlState state)
{
    return static_cast<GxNode*>(lookup(m_titleLabelDispatchTable, state));
}

void GxControlButton::setTitleLabelForState(GxNode* label, GxControlState state)
{
    const intptr_t key = static_cast<intptr_t>(state);
    if (GxNode* previous = static_cast<GxNode*>(m_titleLabelDispatchTable->objectForKey(key))) {
        // The node the state holds already: removed first, it could be freed before it is stored.
        if (previous == label)
            return;
        // The old label is detached with cleanup before its entry goes, even if another state
        // still refers to the same node.
        removeChild(previous, true);
        m_titleLabelDispatchTable->removeObjectForKey(key);
    }
    // A label the table cannot show is not stored.
    if (!label || !labelOf(label) || !colourOf(label))
        return;
    m_titleLabelDispatchTable->setObject(label, key);
    // New labels stay hidden until a layout makes one current and shows it.
    label->setVisible(false);
    label->setAnchorPoint(GxPoint(0.5f, 0.5f));
    // One node may serve several states; it is a child once.
    if (label->getParent() != this)
        addChild(label, 1);
    if (getState() == state)
        needsLayout();
}

void GxControlButton::setTitleTTFForState(const char* fontName, GxControlState state)
{
    // The TTF label starts at 12 points with the state's title, which may be Normal's through the
    // fallback, or "" when there is none.
    GxString* title = getTitleForState(state);
    const char* text = title ? title->getCString() : "";
    if (GxLabelTTF* label = GxLabelTTF::create(text, fontName, 12))
        setTitleLabelForState(label, state);
}

const char* GxControlButton::getTitleTTFForState(GxControlState state)
{
    if (GxLabelTTF* label = dynamic_cast<GxLabelTTF*>(getTitleLabelForState(state)))
        return label->getFontName();
    return "";
}

void GxControlButton::setTitleTTFSizeForState(float size, GxControlState state)
{
    // Through the fallback, a state without a label of its own resizes Normal's label.
    if (GxLabelTTF* label = dynamic_cast<GxLabelTTF*>(getTitleLabelForState(state)))
        label->setFontSize(size);
}

float GxControlButton::getTitleTTFSizeForState(GxControlState state)
{
    if (GxLabelTTF* label = dynamic_cast<GxLabelTTF*>(getTitleLabelForState(state)))
        return label->getFontSize();
    return 0;
}

void GxControlButton::setTitleBMFontForState(const char* fntFile, GxControlState state)
{
    GxString* title = getTitleForState(state);
    const char* text = title ? title->getCString() : "";
    if (GxLabelBMFont* label = GxLabelBMFont::createWithFntFile(text, fntFile))
        setTitleLabelForState(label, state);
}

const char* GxControlButton::getTitleBMFontForState(GxControlState state)
{
    if (GxLabelBMFont* label = dynamic_cast<GxLabelBMFont*>(getTitleLabelForState(state)))
        return label->getFntFile();
    return "";
}

GxScale9Sprite* GxControlButton::getBackgroundSpriteForState(GxControlState state)
{
    return static_cast<GxScale9Sprite*>(lookup(m_backgroundSpriteDispatchTable, state));
}

void GxControlButton::setBackgroundSpriteForState(GxScale9Sprite* sprite, GxControlState state)
{
    const GxSize preferred = m_preferredSize;
    const intptr_t key = static_cast<intptr_t>(state);
    if (GxNode* previous = static_cast<GxNode*>(m_backgroundSpriteDispatchTable->objectForKey(key))) {
        if (previous == sprite)
            return;
        removeChild(previous, true);
        m_backgroundSpriteDispatchTable->removeObjectForKey(key);
    }
    if (!sprite)
        return;
    m_backgroundSpriteDispatchTable->setObject(sprite, key);
    sprite->setVisible(false);
    sprite->setAnchorPoint(GxPoint(0.5f, 0.5f));
    if (sprite->getParent() != this)
        addChild(sprite);
    // For example, a preferred 100x40 is set as 101x41 and then as 100x40. With a zero preferred
    // size the sprite keeps its own size.
    if (preferred.width != 0 || preferred.height != 0) {
        // A different size first, so that the sprite lays itself out anew.
        sprite->setPreferredSize(GxSize(preferred.width + 1, preferred.height + 1));
        sprite->setPreferredSize(preferred);
    }
    if (getState() == state)
        needsLayout();
}

void GxControlButton::setBackgroundSpriteFrameForState(GxSpriteFrame* spriteFrame, GxControlState state)
{
    // A frame that yields no sprite leaves the state's entry as it was.
    if (GxScale9Sprite* sprite = GxScale9Sprite::createWithSpriteFrame(spriteFrame))
        setBackgroundSpriteForState(sprite, state);
}

// Layout.

void GxControlButton::needsLayout()
{
    // Layout waits until init has created the tables.
    if (!m_parentInited)
        return;
    // The outgoing label and background are hidden first, so nodes of the previous state do not
    // stay visible; the new ones are shown at the end.
    if (m_titleLabel)
        m_titleLabel->setVisible(false);
    if (m_backgroundSprite)
        m_backgroundSprite->setVisible(false);
    setLabelAnchorPoint(m_labelAnchorPoint);

    const GxControlState state = getState();
    gxAssignRetained(m_currentTitle, getTitleForState(state));
    m_currentTitleColor = getTitleColorForState(state);
    setTitleLabel(getTitleLabelForState(state));

    // Both nodes are first placed at the old centre so their boxes share a centre when measured
    // below.
    const GxPoint middle(m_obContentSize.width / 2, m_obContentSize.height / 2);
    if (m_titleLabel) {
        if (m_currentTitle)
            labelOf(m_titleLabel)->setString(m_currentTitle->getCString());
        // The label comes from the label table, whose setter stores only nodes with both
        // interfaces.
        colourOf(m_titleLabel)->setColor(m_currentTitleColor);
        m_titleLabel->setPosition(middle);
    }
    setBackgroundSprite(getBackgroundSpriteForState(state));
    if (m_backgroundSprite)
        m_backgroundSprite->setPosition(middle);

    const GxSize titleSize = m_titleLabel ? m_titleLabel->getBoundingBox().size : GxSizeZero;
    if (m_backgroundSprite) {
        // For example, a 60x20 title with the default margins 8 and 2 gets a 76x24 background.
        if (m_doesAdjustBackgroundImage) {
            m_backgroundSprite->setContentSize(
                GxSize(titleSize.width + m_marginH * 2, titleSize.height + m_marginV * 2));
        } else {
            // A non-positive dimension takes the title's, so a preferred 120x0 with a 60x20 title
            // gives 120x20.
            GxSize size = m_backgroundSprite->getPreferredSize();
            if (size.width <= 0)
                size.width = titleSize.width;
            if (size.height <= 0)
                size.height = titleSize.height;
            m_backgroundSprite->setContentSize(size);
        }
    }

    const GxRect labelBox = m_titleLabel ? m_titleLabel->getBoundingBox() : GxRectZero;
    const GxRect backgroundBox = m_backgroundSprite ? m_backgroundSprite->getBoundingBox() : GxRectZero;
    // The content size is the union of both boxes. With the centred 60x20 label and 76x24
    // background above, it is 76x24.
    const GxRect box = GxControlUtils::GxRectUnion(labelBox, backgroundBox);
    setContentSize(box.size);

    // The content size has just changed, so both nodes are centred again on the new middle, (38,
    // 12) in that example.
    const GxPoint centre(m_obContentSize.width / 2, m_obContentSize.height / 2);
    if (m_titleLabel) {
        m_titleLabel->setPosition(centre);
        m_titleLabel->setVisible(true);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(centre);
        m_backgroundSprite->setVisible(true);
    }
}

// Touches.

bool GxControlButton::gxTouchBegan(GxTouch* touch, GxEvent* event)
{
    // Returning false leaves the touch unclaimed. The button refuses touches outside its box,
    // while disabled, or while it or any ancestor is hidden.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents())
        return false;
    m_isPushed = true;
    setHighlighted(true);
    // Highlighting comes before the event, so handlers already see the Highlighted state.
    sendActionsForControlEvents(GxControlEventTouchDown);
    return true;
}

void GxControlButton::gxTouchMoved(GxTouch* touch, GxEvent* event)
{
    // A touch that is not pushing the button, or one on a disabled or selected button, only loses
    // the highlight and sends no drag event.
    if (!isEnabled() || !m_isPushed || isSelected()) {
        if (isHighlighted())
            setHighlighted(false);
        return;
    }
    // Entering sets the highlight, staying inside keeps it, leaving clears it, and staying outside
    // sends only the drag-outside event.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(GxControlEventTouchDragEnter);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(GxControlEventTouchDragInside);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(GxControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(GxControlEventTouchDragOutside);
    }
}

void GxControlButton::gxTouchEnded(GxTouch* touch, GxEvent* event)
{
    // Release un-highlights first, then reports up-inside or up-outside by where the touch ended.
    m_isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? GxControlEventTouchUpInside : GxControlEventTouchUpOutside);
}

void GxControlButton::gxTouchCancelled(GxTouch* touch, GxEvent* event)
{
    m_isPushed = false;
    setHighlighted(false);
    // A cancelled touch sends only the cancel event, never an up event.
    sendActionsForControlEvents(GxControlEventTouchCancel);
}

}  // namespace extension
}  // namespace g2d

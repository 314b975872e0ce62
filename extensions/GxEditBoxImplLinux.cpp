/*
 * Owns the controller whose text field shows the text, and forwards text, colour, placeholder and
 * keyboard calls to it; any call made with no controller does nothing. Position, anchor and enter
 * changes all end in adjustTextFieldPosition, which recomputes the field's frame position from the
 * box's world transform. visit draws the field under a world-space matrix.
 */
#include "extensions/GxEditBoxImplLinux.h"

#include "engine/base/GxAffineTransform.h"
#include "engine/mxmath/mxmath.h"
#include "engine/platform/linux/GxEGLView.h"
#include "extensions/CustomTextFieldLinux.h"
#include "extensions/EditBoxImplLinux.h"
#include "extensions/GxControlUtils.h"
#include "extensions/GxEditBox.h"

namespace g2d {
namespace extension {

GxEditBoxImplLinux::GxEditBoxImplLinux(GxEditBox* editBox)
    : GxEditBoxImpl(editBox), m_obAnchorPoint(0.5f, 0.5f), m_nMaxTextLength(-1), m_pSysEdit(nullptr)
{
}

GxEditBoxImplLinux::~GxEditBoxImplLinux()
{
    delete m_pSysEdit;
}

bool GxEditBoxImplLinux::initWithSize(const GxSize& size)
{
    GxEGLView* view = GxControlUtils::viewAdapter();
    // Example: 200 by 40 at view scales of 1.5 gives a 300 by 60 frame.
    const GxSize frameSize(size.width * view->getScaleX(), size.height * view->getScaleY());
    EditBoxImplLinux* controller = new EditBoxImplLinux();
    // On failure the new controller is deleted and any earlier one stays.
    if (!controller->initWithFrame(GxRect(0.0f, 0.0f, frameSize.width, frameSize.height), this)) {
        delete controller;
        return false;
    }
    delete m_pSysEdit;
    m_pSysEdit = controller;
    return true;
}

void GxEditBoxImplLinux::setFontColor(const gxColor3B& color)
{
    if (m_pSysEdit)
        m_pSysEdit->textField()->setTextColor(color);
}

bool GxEditBoxImplLinux::isEditing()
{
    return m_pSysEdit && m_pSysEdit->isEditState();
}

void GxEditBoxImplLinux::setText(const char* text)
{
    if (m_pSysEdit)
        m_pSysEdit->textField()->setStringValue(text);
}

const char* GxEditBoxImplLinux::getText()
{
    // Null without a controller; the box turns that into the empty string.
    return m_pSysEdit ? m_pSysEdit->textField()->stringValue().c_str() : nullptr;
}

void GxEditBoxImplLinux::setPlaceHolder(const char* text)
{
    if (m_pSysEdit)
        m_pSysEdit->textField()->setPlaceholderString(text);
}

void GxEditBoxImplLinux::doAnimationWhenKeyboardMove(float duration, float distance)
{
    // The view moves up only while editing, but it always moves back down.
    if (m_pSysEdit && (m_pSysEdit->isEditState() || distance < 0.0f))
        m_pSysEdit->doAnimationWhenKeyboardMove(duration, distance);
}

void GxEditBoxImplLinux::openKeyboard()
{
    if (m_pSysEdit)
        m_pSysEdit->openKeyboard();
}

void GxEditBoxImplLinux::closeKeyboard()
{
    if (m_pSysEdit)
        m_pSysEdit->closeKeyboard();
}

void GxEditBoxImplLinux::setPosition(const GxPoint& position)
{
    // Only stored; the field's place comes from the box's transform.
    m_obPosition = position;
    adjustTextFieldPosition();
}

void GxEditBoxImplLinux::setVisible(bool visible)
{
    if (m_pSysEdit)
        m_pSysEdit->textField()->setHidden(!visible);
}

void GxEditBoxImplLinux::setAnchorPoint(const GxPoint& anchorPoint)
{
    m_obAnchorPoint = anchorPoint;
    // Re-places the field through setPosition.
    setPosition(m_obPosition);
}

void GxEditBoxImplLinux::onEnter()
{
    adjustTextFieldPosition();
}

void GxEditBoxImplLinux::visit()
{
    if (!m_pSysEdit)
        return;
    // The box's visit leaves its parent's transform current; the field is placed in world space.
    mxGLPushMatrix();
    // With no parent, the current matrix is used unchanged.
    if (GxNode* parent = m_pEditBox->getParent()) {
        mxMat4 toWorld;
        affineToGLMatrix(parent->worldToNodeTransform(), toWorld.mat);
        mxGLMultMatrix(&toWorld);
    }
    m_pSysEdit->textField()->drawInView();
    mxGLPopMatrix();
}

void GxEditBoxImplLinux::adjustTextFieldPosition()
{
    if (!m_pSysEdit)
        return;
    const GxSize& size = m_pEditBox->getContentSize();
    const GxRect rect = GxRectApplyAffineTransform(GxRect(0.0f, 0.0f, size.width, size.height),
                                                   m_pEditBox->nodeToWorldTransform());
    GxEGLView* view = GxControlUtils::viewAdapter();
    const GxRect& viewport = view->getViewPortRect();
    // Example: box world rect (100, 50, 200, 40), scales 1.5, viewport origin (10, 20), field 60
    // high. The top-left (100, 90) gives x = 150 + 10 = 160 and y = 135 + 20 - 60 = 95, so the
    // field's top lands at 155, the box's top.
    const GxPoint topLeft(rect.origin.x, rect.origin.y + rect.size.height);
    const GxPoint origin(topLeft.x * view->getScaleX() + viewport.origin.x,
                         topLeft.y * view->getScaleY() + viewport.origin.y -
                             m_pSysEdit->textField()->frame().size.height);
    m_pSysEdit->setPosition(origin);
}

}  // namespace extension
}  // namespace g2d

#include "app/ModalDialog.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>

#include "app/ZelmekApp.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxRunLoop.h"
#include "engine/platform/linux/GxWindow.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxImage.h"

namespace {

int s_shown = 0;
std::string s_lastMessage;
ModalDialog::Answerer s_answerer;

// A text drawn into a texture, wrapped to a width (0: one line per line of the text).
struct TextTexture {
    GLuint name = 0;
    int w = 0, h = 0;
    void make(const std::string& text, int size, int width = 0) {
        g2d::GxImage* image = new g2d::GxImage();
        if (!text.empty() && image->initWithString(text.c_str(), width, 0, g2d::kGxAlignCenter, nullptr, size)) {
            w = image->getWidth();
            h = image->getHeight();
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
        }
        image->release();
    }
    void draw(int cx, int cy) const {
        if (!name) return;
        const int x = cx - w / 2, y = cy - h / 2;
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(0, 0); glVertex2i(x, y);
        glTexCoord2f(1, 0); glVertex2i(x + w, y);
        glTexCoord2f(0, 1); glVertex2i(x, y + h);
        glTexCoord2f(1, 1); glVertex2i(x + w, y + h);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    ~TextTexture() {
        if (name) glDeleteTextures(1, &name);
    }
};

void fillBox(int x, int y, int w, int h, float r, float g, float b) {
    glColor4f(r, g, b, 1);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2i(x, y);
    glVertex2i(x + w, y);
    glVertex2i(x, y + h);
    glVertex2i(x + w, y + h);
    glEnd();
}

bool canDraw() {
    g2d::GxWindow* window = g2d::GxWindow::sharedWindow();
    return window && window->hasGLContext();
}

}  // namespace

ModalDialog::ModalDialog(std::string message, std::string informative, std::vector<std::string> buttons)
    : message_(std::move(message)), informative_(std::move(informative)), buttons_(std::move(buttons)) {
    if (buttons_.empty()) buttons_.push_back("OK");
}

int ModalDialog::shownCount() { return s_shown; }
void ModalDialog::setAnswerer(Answerer answerer) { s_answerer = std::move(answerer); }
const std::string& ModalDialog::lastMessage() { return s_lastMessage; }

namespace {
// Margins inside the box: beside the texts, above the title, between title and detail, between
// the texts and the buttons.
const int kSideMargin = 16, kTitleTop = 18, kTextGap = 19, kButtonsGap = 20;
const int kGap = 12, kButtonHeight = 40, kMinPanelHeight = 190, kMaxPanelWidth = 560;
}  // namespace

int ModalDialog::textWidth(int windowWidth) const {
    const int panelWidth = std::min(windowWidth - 20, kMaxPanelWidth);
    return std::max(panelWidth - 2 * kSideMargin, 8);
}

void ModalDialog::layout(int width, int height, int titleHeight, int detailHeight) {
    panel_.w = std::min(width - 20, kMaxPanelWidth);
    // The box grows to hold texts of several lines.
    const int detailOffset = kTitleTop + titleHeight + kTextGap;
    const int needed = detailOffset + detailHeight + kButtonsGap + kButtonHeight + kGap;
    panel_.h = std::min(height - 20, std::max(kMinPanelHeight, needed));
    panel_.x = (width - panel_.w) / 2;
    panel_.y = (height - panel_.h) / 2;
    titleTop_ = panel_.y + kTitleTop;
    detailTop_ = panel_.y + detailOffset;
    const int n = int(buttons_.size()), gap = kGap, bh = kButtonHeight;
    const int bw = (panel_.w - gap * (n + 1)) / n;
    buttonBoxes_.assign(n, Box());
    for (int i = 0; i < n; ++i) {
        buttonBoxes_[i].x = panel_.x + gap + i * (bw + gap);
        buttonBoxes_[i].y = panel_.y + panel_.h - gap - bh;
        buttonBoxes_[i].w = bw;
        buttonBoxes_[i].h = bh;
    }
}

int ModalDialog::buttonAt(int x, int y) const {
    for (size_t i = 0; i < buttonBoxes_.size(); ++i) {
        const Box& b = buttonBoxes_[i];
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return int(i);
    }
    return -1;
}

int ModalDialog::runModal() {
    ++s_shown;
    s_lastMessage = message_;
    // The dialog takes key status from the game window while it is open.
    ZelmekApp::resignKeyWindow();
    answer_ = 0;
    g2d::GxRunLoop::mainRunLoop()->runModalSession([this] { return step(); });
    ZelmekApp::becomeKeyWindow();
    // A close request made while the dialog was up is handled by the main loop afterwards.
    if (quitRequested_) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return answer_;
}

void ModalDialog::handleEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    ZelmekApp::fillEventQueue();
    SDL_Event e;
    // Joystick events stay queued for the gamepad layer.
    while (answer_ == 0 && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS & ~SDL_JOYEVENTMASK) > 0) {
        switch (e.type) {
            case SDL_QUIT:
                quitRequested_ = true;
                // The window goes: the answer that changes nothing.
                answer_ = kFirstButton + (buttons_.size() > 1 ? 1 : 0);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Modifier presses and releases are followed here too: a Ctrl let go in the
                // dialog is not held afterwards.
                const g2d::GxKeyEvent key = ZelmekApp::keyTranslator().translate(e.key);
                if (ZelmekApp::isQuitKey(key)) ZelmekApp::StopApplication();
                if (e.type != SDL_KEYDOWN) break;
                const SDLKey sym = e.key.keysym.sym;
                const int n = int(buttons_.size());
                if (sym == SDLK_LEFT) selected_ = (selected_ + n - 1) % n;
                if (sym == SDLK_RIGHT || sym == SDLK_TAB) selected_ = (selected_ + 1) % n;
                if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE) answer_ = kFirstButton + selected_;
                break;
            }
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    const int hit = buttonAt(e.button.x, e.button.y);
                    if (hit >= 0) answer_ = kFirstButton + hit;
                }
                break;
            case SDL_MOUSEMOTION: {
                const int hit = buttonAt(e.motion.x, e.motion.y);
                if (hit >= 0) selected_ = hit;
                break;
            }
            default:
                break;
        }
    }
}

void ModalDialog::draw() {
    g2d::GxWindow* window = g2d::GxWindow::sharedWindow();
    const int w = window->width(), h = window->height();
    // The dialog shares the game's context, whose state the engine's GL state cache records: what
    // the dialog changes is put back as it was, so that the cache stays true and the next frame
    // draws as if no dialog had been shown (the engine's matrix stacks are left alone too).
    g2d::EAGLView* view = g2d::EAGLView::sharedEGLView();
    if (view) view->lockOpenGLContext();
    // Immediate mode ignores the bound vertex array and buffers; the program, the texture of unit
    // 0 and the unpack alignment are the dialog's own for a while.
    GLint program = 0, activeTexture = GL_TEXTURE0, texture = 0, unpackAlignment = 4;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);  // top-left origin
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        // The texts wrap to the box's width (a long install path among them), and the box is laid
        // out around them.
        TextTexture title, detail;
        title.make(message_, 20, textWidth(w));
        detail.make(informative_, 14, textWidth(w));
        layout(w, h, title.h, detail.h);
        fillBox(panel_.x, panel_.y, panel_.w, panel_.h, 0.85f, 0.85f, 0.88f);
        fillBox(panel_.x + 2, panel_.y + 2, panel_.w - 4, panel_.h - 4, 0.2f, 0.2f, 0.24f);
        // A window too small for the whole text still shows none of it over the borders.
        glEnable(GL_SCISSOR_TEST);
        glScissor(panel_.x + 2, h - (panel_.y + panel_.h - 2), std::max(panel_.w - 4, 0), std::max(panel_.h - 4, 0));
        title.draw(panel_.x + panel_.w / 2, titleTop_ + title.h / 2);
        detail.draw(panel_.x + panel_.w / 2, detailTop_ + detail.h / 2);
        glDisable(GL_SCISSOR_TEST);
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const Box& b = buttonBoxes_[i];
            const bool on = int(i) == selected_;
            fillBox(b.x, b.y, b.w, b.h, on ? 0.3f : 0.45f, on ? 0.45f : 0.45f, on ? 0.85f : 0.5f);
            TextTexture label;
            label.make(buttons_[i], 15);
            label.draw(b.x + b.w / 2, b.y + b.h / 2);
        }
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(activeTexture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glUseProgram(GLuint(program));
    window->present();
    if (view) view->unlockOpenGLContext();
}

bool ModalDialog::step() {
    if (canDraw()) {
        handleEvents();
        if (answer_ == 0) draw();
    }
    if (answer_ == 0 && s_answerer) answer_ = s_answerer(message_);
    if (answer_ == 0) {
        if (!canDraw() && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            // Nowhere to show it and nobody to answer: the answer that changes nothing.
            std::printf("%s (no window to ask in)\n", message_.c_str());
            answer_ = kFirstButton + (buttons_.size() > 1 ? 1 : 0);
        } else {
            SDL_Delay(16);
        }
    }
    return answer_ == 0;
}

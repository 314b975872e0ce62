/*
 * Builds the GL view sized from the display manager's window size and hands itself to the
 * PlatformGameCenter bridge. It also runs the rating dialog, whose return code alertView turns
 * into a stored flag. _popupId records which popup is up; alertView acts only when it is 2, the
 * value rateThisApp sets.
 */
#include "app/RootViewController.h"

#include <cstdio>
#include <string>

#include "Emulator/config/AppConfig.h"
#include "app/ModalDialog.h"
#include "app/PlatformServices.h"
#include "app/ZM_EAGLView.h"
#include "platform/UserDefaults.h"

const char* RootViewController::kStorePageKey = "storePageURL";
const char* RootViewController::kDefaultStorePage = "https://store.vyrdan-annals.example/app/vyrdan-annals";

namespace {
std::mutex s_classLock;
RootViewController* s_instance = nullptr;
}  // namespace

RootViewController* RootViewController::sharedInstance() {
    // The lock guards only the creation; the object's other members are used without it.
    std::lock_guard<std::mutex> lock(s_classLock);
    if (!s_instance) s_instance = new RootViewController();
    return s_instance;
}

void RootViewController::awakeFromNib() {
    // Makes a second call a no-op, so no second view is made and the bridge is not registered
    // again.
    if (viewsBuilt_) return;
    viewsBuilt_ = true;
    PlatformDisplayManager* display = PlatformDisplayManager::getInstance();
    const g2d::GxSize size = display->getWindowSize(display->getMainDisplay());
    glView_ = new ZM_EAGLView();
    glView_->initWithFrame(g2d::GxRect(0, 0, size.width, size.height));
    PlatformStrings::getInstance();
    _popupId = 0;
    PlatformGameCenter::sharedInstance()->SetMenuController(this);
}

void RootViewController::rateThisApp() {
    _popupId = 2;
    vy::UserDefaults& defaults = vy::UserDefaults::standard();
    // Once the flag is set no dialog is shown, but the defaults are still flushed below.
    if (!defaults.getBool("askedForRating", false)) {
        PlatformStrings* strings = PlatformStrings::getInstance();
        ModalDialog alert(strings->getText("appStore_rate_label"), "",
                          {strings->getText("appStore_rate_btn1_label"), strings->getText("appStore_rate_btn2_label"),
                           strings->getText("appStore_rate_btn3_label")});
        alertView(alert.runModal());
    }
    defaults.flush();
}

void RootViewController::alertView(int returnCode) {
    if (_popupId != 2) return;
    vy::UserDefaults& defaults = vy::UserDefaults::standard();
    // 1001, the middle button, falls through and leaves the flag unset, so the prompt comes again
    // next time.
    if (returnCode == 1000) {
        if (AppConfig::getInstance()->getEdition() == 7) {
            std::string page = kDefaultStorePage;
            defaults.getString(kStorePageKey, &page);
            // No store application here: opening the page is reported.
            std::printf("Opening the store page %s\n", page.c_str());
            defaults.setBool("askedForRating", true);
        }
    } else if (returnCode == 1002) {
        defaults.setBool("askedForRating", true);
    }
    defaults.flush();
}

/*
 * Finds texts by name, swaps cached avatar files into image views and starts screenshot shares.
 * The text and avatar helpers accept a null target and answer with null or false, so callers can
 * pass on a lookup that failed.
 */
#include "screens/room/WeChatBQT_ResultKit.h"

#include "app/host/LoadWXImg.h"
#include "app/share/SundryShare.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

namespace result_kit {

eng::ui::Text* textIn(eng::Node* parent, const std::string& name) {
    return parent ? dynamic_cast<eng::ui::Text*>(parent->seekByName(name)) : nullptr;
}

bool setText(eng::Node* parent, const std::string& name, const std::string& text) {
    eng::ui::Text* t = textIn(parent, name);
    if (!t) return false;
    t->setString(text);
    return true;
}

bool showCachedAvatar(eng::ui::ImageView* face, uint32_t userId, bool dropBroken) {
    if (!face) return false;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string path = LoadWXImg::cachedAvatarPath(userId);
    if (!files->isFileExist(path)) return false;
    // Size and picture file are read before the load because both are needed afterwards: a failed
    // load brings back the earlier picture, and the size is restored on either outcome.
    const eng::Size size = face->getContentSize();
    const std::string before = face->getRenderFile();
    if (!face->loadTexture(path)) {
        ENG_LOG("图片错误！");
        if (dropBroken) files->removeFile(path);
        // A failed load empties the view; the layout's face comes back.
        if (!before.empty()) face->loadTexture(before);
        face->setContentSize(size);
        return false;
    }
    face->setContentSize(size);
    face->setVisible(true);
    return true;
}

void shareScreenshot(_SHARE_TYPE target) {
    WeChatBQT_GameControl* control = WeChatBQT_GameControl::getInstance();
    if (control->screenshotShare) return;
    // The capture call takes only a file name, so the target has to be stored in the game control
    // first.
    control->setShareType(target);
    Sundry::shareCaptureScreen(kScreenshotFile);
}

}  // namespace result_kit

// The desk's buttons: the settings list, the colour chooser, dissolving, invitations and sharing,
// and the desk toast that reports a failed share.

#include <cstdio>

#include "app/share/SundryShare.h"
#include "app/ui/DialogKit.h"
#include "engine/Log.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_NetwrokProcessCenterUtil.h"
#include "table/TableChatPanel.h"

using bqt_table::format;
using bqt_table::setText;
using bqt_table::showNode;

namespace {

// onShareFailed maps these two codes to the text about installing WeChat; other codes get the
// general failure text.
constexpr int kNoWeChatCode = 208;
constexpr int kNoWeChatCode2 = 1211;

// The cast gives null for a null sender and for one that is not a node. Both end up as an empty
// name, which matches no branch in the click handlers below.
std::string nameOf(eng::Ref* sender) {
    auto* n = dynamic_cast<eng::Node*>(sender);
    return n ? n->getName() : std::string();
}

}  // namespace

// Buttons are told apart by node name alone, so a node renamed in the layout stops working until
// the string here follows. An unknown name does nothing.
void BQT_NetwrokProcessCenter::onClickButtonCallback(eng::Ref* sender) {
    const std::string name = nameOf(sender);
    if (name == "FunctionButton") {
        openSettingsList();
    } else if (name == "QuYuButton") {
        if (chatPanel_) chatPanel_->open();
    } else if (name == "JieSanButton") {
        onDissolveButton();
    } else if (name == "InviteButton") {
        inviteFriendsCallback(SHARE_TYPE_WECHAT);
    } else if (name == "weixinqun" || name == "dingdingqun" || name == "ZFBqun") {
        // The share picker closes before the share starts. Within this branch a name that is
        // neither of the first two can only be ZFBqun, so the last arm of the choice needs no
        // test.
        showNode(desk_.shareTo, false);
        inviteFriendsCallback(name == "weixinqun"     ? SHARE_TYPE_WECHAT
                              : name == "dingdingqun" ? SHARE_TYPE_DINGTALK
                                                      : SHARE_TYPE_ALIPAY);
    }
}

// --- The settings list ---

void BQT_NetwrokProcessCenter::openSettingsList() {
    // The pictures are set before the list appears, so it opens showing the stored settings.
    refreshSettingsPictures();
    showNode(desk_.listBg, true);
}

// The pictures are worked out from BQT_AppData each time and keep no state of their own. The music
// and effect flags mean "closed", so true picks the OFF picture.
void BQT_NetwrokProcessCenter::refreshSettingsPictures() {
    BQT_AppData* app = BQT_AppData::getInstance();
    if (desk_.listMusic)
        desk_.listMusic->loadTexture(app->getCloseMusic() ? "ORBA_SettingeMusicOFFBtn1.png"
                                                          : "ORBA_SettingeMusicONBtn1.png");
    if (desk_.listEffect)
        desk_.listEffect->loadTexture(app->getCloseEffect() ? "ORBA_SettingEffectOFFBtn1.png"
                                                            : "ORBA_SettingEffectONBtn1.png");
    if (desk_.listYuYan)
        desk_.listYuYan->loadTexture(app->getSiteID() == 1 ? "ORBA_SettingPutongBtn1.png"
                                                           : "ORBA_SettingLocalBtn1.png");
}

// The three toggles fall through to the save and the redraw at the end. The other entries return
// early, because they change no setting that needs saving here.
void BQT_NetwrokProcessCenter::onClickPanalCallback(eng::Ref* sender) {
    const std::string name = nameOf(sender);
    BQT_AppData* app = BQT_AppData::getInstance();
    if (name == "Image_Music") {
        app->setCloseMusic(!app->getCloseMusic());
    } else if (name == "Image_Effect") {
        app->setCloseEffect(!app->getCloseEffect());
    } else if (name == "Image_YuYan") {
        // Site 1 becomes 0 and any other value becomes 1, which matches the test for the picture.
        // The new ID is stored before the chat list is set, so a read of the site from there on
        // gives the new one.
        app->setSiteID(app->getSiteID() == 1 ? 0 : 1);
        app->setChatMessageList();
    } else if (name == "Image_PiFu") {
        openColorChooser();
        return;
    } else if (name == "Image_JieSan") {
        onLeaveEntry();
        return;
    } else {
        return;
    }
    app->saveSetting();
    refreshSettingsPictures();
}

void BQT_NetwrokProcessCenter::openColorChooser() {
    // Taking away the old chooser first keeps a second tap from stacking another one under the
    // same name. If the hook returns null, the desk is left without a chooser.
    removeChildByName(kColorChooserName);
    if (eng::Node* chooser = BQT_TableHooks::createColorChooser())
        addChild(chooser, kColorChooserZOrder, kColorChooserName);
}

// --- Invitations ---

std::string BQT_NetwrokProcessCenter::inviteDescription() const {
    // The self-draw points appear only for ciKind 0. With gangBase 1, selfDraw 2, ciBase 5 and
    // honour 1 the text is "软次-杠底1分，自摸2分，次底5分 带字牌 速来大战一场"; another ciKind starts with "硬次" and
    // leaves out the middle part.
    const WeChatBQT_CreateRule rule = WeChatBQT_GameControl::getInstance()->getCreateTableRule();
    char buf[160];
    if (rule.ciKind == 0)
        std::snprintf(buf, sizeof buf, "软次-杠底%d分，自摸%d分，次底%d分", rule.gangBase, rule.selfDraw,
                      rule.ciBase);
    else
        std::snprintf(buf, sizeof buf, "硬次-杠底%d分，次底%d分", rule.gangBase, rule.ciBase);
    return std::string(buf) + (rule.honour == 1 ? " 带字牌" : " 不带字牌") + " 速来大战一场";
}

std::string BQT_NetwrokProcessCenter::inviteTitle() const {
    WeChatBQT_GameControl* control = WeChatBQT_GameControl::getInstance();
    char buf[64];
    // For room 123456 this adds "——房号:123456" to the configured title.
    std::snprintf(buf, sizeof buf, "——房号:%d", control->getCurrentRoomNumber());
    return control->shareSetOne().title + buf;
}

void BQT_NetwrokProcessCenter::inviteFriendsCallback(int shareType) {
    const WeChatBQT_ShareSet& share = WeChatBQT_GameControl::getInstance()->shareSetOne();
    const std::string title = inviteTitle(), description = inviteDescription();
    switch (shareType) {
        case SHARE_TYPE_DINGTALK:
            Sundry::shareLinkToDingTalk(title, description, share.image, share.link);
            break;
        case SHARE_TYPE_ALIPAY:
            Sundry::shareWebLinkToZFB(title, description, share.image, share.link);
            break;
        // WeChat has no case of its own: it lands here together with any share type the switch
        // does not know.
        default:
            Sundry::shareInviteFriendFunction(title, description, share.image, share.link, false);
            break;
    }
}

// --- The desk toast ---

void BQT_NetwrokProcessCenter::onShareFailed(int code) {
    const std::string text =
        code == kNoWeChatCode || code == kNoWeChatCode2 ? kTextInstallWeChat : kTextShareFailed;
    // The text is captured by value because the callback runs after this function has returned.
    scheduleOnce([this, text](float) { showDeskToast(text); }, kShareToastDelay, "shareFailedToast");
}

void BQT_NetwrokProcessCenter::showDeskToast(const std::string& text) {
    if (!desk_.alertNode) return;
    desk_.alertNode->setVisible(true);
    if (desk_.tipsText) desk_.tipsText->setString(text);
    // The toast is a plain notice, so just the single confirm button is shown. Its press reaches
    // alertEvent, which closes the toast.
    showNode(desk_.sure1, true);
    showNode(desk_.sure2, false);
    showNode(desk_.cancel, false);
    dialog::playFrames(desk_.root, BQT_DeskNodes::kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

void BQT_NetwrokProcessCenter::hideDeskToast() {
    eng::Node* toast = desk_.alertNode;
    if (!toast) return;
    // The toast stays visible while the leaving frames run and is hidden by their end callback.
    // When playFrames reports false, it is hidden at once instead, so it cannot stay on the desk.
    if (!dialog::playFrames(desk_.root, BQT_DeskNodes::kLayout, dialog::kLeaveFirst, dialog::kLeaveLast,
                            [toast] { toast->setVisible(false); }))
        toast->setVisible(false);
}

void BQT_NetwrokProcessCenter::alertEvent(eng::Ref* sender) {
    if (nameOf(sender) == "SureButton1") hideDeskToast();
}

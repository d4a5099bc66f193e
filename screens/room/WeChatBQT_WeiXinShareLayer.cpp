/*
 * Offers two targets for the invitation and hands the texts of share set two to the share
 * function, then leaves. Both target buttons go through share(), while the close button and a tap
 * on the panel just play the exit.
 */
#include "screens/room/WeChatBQT_WeiXinShareLayer.h"

#include "app/share/SundryShare.h"
#include "engine/Log.h"
#include "session/WeChatBQT_GameControl.h"

bool WeChatBQT_WeiXinShareLayer::init() {
    if (!initWithLayout(kLayout, kName)) return false;
    dialog::bindButton(bind<eng::ui::Widget>("WeiXinButton"), [this] { share(kTargetChat); });
    dialog::bindButton(bind<eng::ui::Widget>("WeiPeng"), [this] { share(kTargetMoments); });
    dialog::bindButton(bind<eng::ui::Widget>("CloseButton"), [this] { playExit(); });
    dialog::bindButton(
        bind<eng::ui::Widget>("TouchPanel"), [this] { playExit(); }, dialog::Feel::None);
    return true;
}

void WeChatBQT_WeiXinShareLayer::share(int target) {
    // Clicks during the exit would otherwise share the invitation a second time.
    if (isLeaving()) return;
    const WeChatBQT_ShareSet& set = WeChatBQT_GameControl::getInstance()->shareSetTwo();
    // The texts come with every lobby enter; until then the chooser just stays.
    if (!set.filled) {
        ENG_LOGW("share: the invitation texts have not arrived");
        return;
    }
    // The last argument picks the target: true for moments, false for a chat.
    Sundry::shareInviteFriendFunction(set.title, set.description, set.image, set.link,
                                      target == kTargetMoments);
    playExit();
}

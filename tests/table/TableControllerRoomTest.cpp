// The private room at the table: the room record, owner buttons, the countdown prompt, game begun,
// table system messages, shared addresses, seat panels and their marks, the settings list, colours
// and the dissolve vote.

#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "app/ui/DialogKit.h"
#include "table/BQT_SceneLoader.h"
#include "tests/table/TableControllerFixture.h"

namespace table_test {
namespace {

using TableControllerRoom = TableControllerTest;

// Buttons are expected only when both conditions hold: the local user owns the room and no hand
// has been played.
struct OwnerCase {
    const char* name;
    uint32_t owner;
    uint16_t handsPlayed;
    bool buttons;
};
void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

class TableControllerOwnerButtons : public TableControllerRoom,
                                    public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(TableControllerOwnerButtons, DissolveAndInviteOnlyForTheOwnerBeforeTheFirstHand) {
    build();
    giveTableInfo(GetParam().owner, GetParam().handsPlayed, 8);
    EXPECT_EQ(table_->desk().jieSanButton->isVisible(), GetParam().buttons);
    EXPECT_EQ(table_->desk().inviteButton->isVisible(), GetParam().buttons);
    // One condition drives two opposite views: the room panel shows until the first hand is
    // played, the desk figures from then on.
    const bool started = GetParam().handsPlayed != 0;
    EXPECT_EQ(table_->desk().roomBg->isVisible(), !started);
    EXPECT_EQ(table_->desk().deskData->isVisible(), started);
}

// Each of the last two cases breaks one condition, the owner or the hand count, so neither alone
// may bring the buttons up.
INSTANTIATE_TEST_SUITE_P(Cases, TableControllerOwnerButtons,
                         ::testing::Values(OwnerCase{"Owner", kOwnUserId, 0, true},
                                           OwnerCase{"Guest", 77, 0, false},
                                           OwnerCase{"OwnerAfterFirstHand", kOwnUserId, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One record fills two layouts, the waiting room while no hand is played and the desk afterwards.
// It also updates the shared game control, which keeps the room number and the rule for others to
// read.
TEST_F(TableControllerRoom, RoomDataBeforeAndDuringTheMatch) {
    build();
    room::wire::TableUserInfo w = tableInfo(kOwnUserId, 0, 8);
    // The value 1 is shown as the hard ci rule, and the summary then lists the gang and ci bases
    // without a self-draw figure.
    w.rule.ciRule = 1;
    w.rule.gangBase = 3;
    w.rule.ciBase = 7;
    table_->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(w)));
    EXPECT_EQ(table_->desk().roomText->getString(), "123456");
    EXPECT_EQ(table_->desk().wanText->getString(), "带字牌");
    EXPECT_EQ(table_->desk().juShuText->getString(), "8");
    EXPECT_EQ(table_->desk().huText->getString(), "硬次  杠底 3  次底 7");
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getCurrentRoomNumber(), 123456);
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getCreateTableRule().ciBase, 7);

    // Taken while the waiting-room layout is still up, because the second record hides this row
    // and moves the ci text to its place.
    const eng::Vec2 selfDrawRow = table_->desk().zText->getPosition();
    // A hand count above zero switches the layout. The value 3 also equals the gang base, so the 3
    // in gNum comes from gangBase and the one in "3 / 8" from here.
    w.handsPlayed = 3;
    table_->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(w)));
    EXPECT_EQ(table_->desk().dataFan->getString(), "3 / 8");
    EXPECT_TRUE(table_->desk().deskHu->isVisible());
    EXPECT_EQ(table_->desk().gNum->getString(), "3");
    EXPECT_EQ(table_->desk().cNum->getString(), "7");
    // Hard ci: no self-draw row, the ci base takes its place.
    EXPECT_FALSE(table_->desk().zText->isVisible());
    EXPECT_EQ(table_->desk().cText->getPosition(), selfDrawRow);
}

// Each room record decides anew about the prompt: 90 attaches it and starts it at that number, 0
// takes it off its parent even though it was still counting.
TEST_F(TableControllerRoom, CountdownOfTheRoomRecordShowsOrRemovesThePrompt) {
    build();
    giveTableInfo(kOwnUserId, 1, 8, /*countdown=*/90);
    WeChatBQT_PromptLayer* prompt = WeChatBQT_PromptLayer::getInstance();
    ASSERT_NE(prompt->getParent(), nullptr);
    EXPECT_EQ(prompt->getStartSeconds(), 90);
    EXPECT_TRUE(prompt->isCounting());
    giveTableInfo(kOwnUserId, 1, 8, /*countdown=*/0);
    EXPECT_EQ(prompt->getParent(), nullptr);
}

// The begun flag covers the time between the server's go-ahead and the start itself. Both ways to
// dissolve, the owner's button and the list entry, must then answer with the notice instead of a
// request.
TEST_F(TableControllerRoom, GameBegunBlocksDissolvingUntilTheNextGameStart) {
    build();
    giveTableInfo(kOwnUserId, 0, 8);
    table_->setGameBegun(true);
    ASSERT_TRUE(dialog::tapBound(table_->desk().jieSanButton));
    EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextGameBegun);
    EXPECT_FALSE(alert()->isTwoButton());
    // Cleared so that the second tap has to raise the alert by itself.
    alert()->removeChildLayer();
    ASSERT_TRUE(dialog::tapBound(table_->desk().listJieSan));
    EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextGameBegun);
    // The entry request is the only one in the log, so neither tap sent anything to the server.
    EXPECT_TRUE(requestLog.size() == 1u && requestLog[0] == "SendEnterTableOk");

    // The start lowers the flag. From then on the list entry asks for a vote without a question,
    // although the record still counts no hands played.
    startGame();
    alert()->removeChildLayer();
    ASSERT_TRUE(dialog::tapBound(table_->desk().listJieSan));
    EXPECT_FALSE(alert()->isShowing());
    EXPECT_TRUE(logged(requestLog, "WeChatReqDismissGame"));
}

TEST_F(TableControllerRoom, TheOwnersDissolveButtonAsksBeforeDissolving) {
    build();
    giveTableInfo(kOwnUserId, 0, 8);
    // Opened by hand so that the tap can be seen to close the list before the question comes up.
    table_->desk().listBg->setVisible(true);
    ASSERT_TRUE(dialog::tapBound(table_->desk().jieSanButton));
    EXPECT_FALSE(table_->desk().listBg->isVisible());
    ASSERT_TRUE(alert()->isTwoButton());
    EXPECT_EQ(alert()->getText(), BQT_NetwrokProcessCenter::kTextOwnerDissolve);
    // The request may only go out from the confirm button; the tap on its own just asks.
    alert()->pressConfirm();
    EXPECT_TRUE(logged(requestLog, "WeChatDissolveTable"));
}

// The string "null" is a real action name for an alert that does nothing further, whereas a null
// pointer here means that no alert is expected.
struct SystemCase {
    const char* name;
    uint16_t type;
    const char* text;
    uint32_t owner;
    bool loader;         // the owner goes to a loader in mode 7
    const char* action;  // otherwise the alert's action, or null for no alert
};
void PrintTo(const SystemCase& c, std::ostream* os) {
    *os << c.name;
}

class TableControllerSystemMessage : public TableControllerRoom,
                                     public ::testing::WithParamInterface<SystemCase> {};

// The type decides whether the room closes, and the type together with the owner decides how the
// player hears of it. An owner whose room was dissolved goes to the loader with no alert; the
// other closing cases leave through an alert.
TEST_P(TableControllerSystemMessage, RoomClosedDissolvedOrShown) {
    build();
    giveTableInfo(GetParam().owner, 0, 8);
    // The length passed with the record counts one more than the text, for the terminator.
    room::wire::SystemMessage w;
    w.type = GetParam().type;
    w.text = GetParam().text;
    // Takes over the first reference, so the message stays alive while the event carries a bare
    // pointer to it.
    eng::RefPtr<BQT_GameMessage> message = eng::RefPtr<BQT_GameMessage>::adopt(
        BQT_GameMessage::createWithNoAutoRelease(w, uint16_t(w.text.size() + 1)));
    // The dispatcher keeps the record; the table only reads it.
    w.text.clear();
    eng::EventCustom event("EVENT_TABLE_SYSTEM_MESSAGE");
    // The cast settles which base pointer the event carries. A reader has to come back through
    // eng::Ref, not straight to the message type.
    event.setUserData(static_cast<eng::Ref*>(message.get()));
    table_->tabaleSystemMessage(&event);

    // Tests one bit: 0x1002 and 0x1000 have it set and close the room, 0x0001 and 0x0002 do not.
    const bool closed = GetParam().type & 0x1000;
    EXPECT_EQ(logged(requestLog, "closeRoomConnection"), closed);
    EXPECT_EQ(tableView_->isLeaving(), closed);
    // The loader pops itself on its first frame: look at the scene switch before that.
    eng::Director::getInstance()->applyPendingScene();
    // Gives null when another scene is running, which is what the cases without a loader check
    // for.
    auto* loader = dynamic_cast<BQT_SceneLoader*>(running());
    if (GetParam().loader) {
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->getSceneName(), SCENE_POP_TO_LOBBY);
        EXPECT_FALSE(alert()->isShowing());
        return;
    }
    EXPECT_EQ(loader, nullptr);
    if (!GetParam().action) {
        EXPECT_FALSE(alert()->isShowing());
        return;
    }
    ASSERT_TRUE(alert()->isShowing());
    EXPECT_EQ(alert()->getText(), message->getText());
    EXPECT_EQ(alert()->getAction(), GetParam().action);
}

// The wire text is GBK; these are ASCII apart from the dissolved notice, built below.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableControllerSystemMessage,
    ::testing::Values(SystemCase{"DissolvedForTheOwner", 0x1002,
                                 "\xb7\xbf\xbc\xe4\xd2\xd1\xbe\xad\xbd\xe2\xc9\xa2", kOwnUserId, true,
                                 nullptr},
                      SystemCase{"DissolvedForAGuest", 0x1002,
                                 "\xb7\xbf\xbc\xe4\xd2\xd1\xbe\xad\xbd\xe2\xc9\xa2", 77, false, "popToLobby"},
                      SystemCase{"ClosedForTheOwner", 0x1000, "closed", kOwnUserId, false, "popToLobby"},
                      SystemCase{"Shown", 0x0002, "notice", kOwnUserId, false, "null"},
                      SystemCase{"Informational", 0x0001, "welcome", kOwnUserId, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Every player whose address occurs twice gets a row, not just the later one. The warning belongs
// to the time before the first hand and goes away with the first record that counts one.
TEST_F(TableControllerRoom, PlayersSharingAnAddressBeforeTheFirstHandAreBothListed) {
    seat(0, kOwnUserId, "Alexander", {192, 168, 1, 20});
    seat(1, 6002, "Bo", {10, 0, 0, 7});
    seat(3, 6004, "Cleo", {192, 168, 1, 20});
    build(/*ownChair=*/0);
    giveTableInfo(kOwnUserId, 0, 8);
    BQT_DeskNodes& d = table_->desk();
    ASSERT_TRUE(d.sameIp->isVisible());
    // Names are cut to four characters here, while "Cleo" fits as it is.
    EXPECT_EQ(d.sameIpName[0]->getString(), "Alex");
    EXPECT_EQ(d.sameIpText[0]->getString(), "192.168.1.20");
    // A player with an address of his own keeps an empty row, so the rows stay tied to their seats
    // and are not closed up.
    EXPECT_EQ(d.sameIpName[1]->getString(), "");
    EXPECT_EQ(d.sameIpName[3]->getString(), "Cleo");
    EXPECT_EQ(d.sameIpText[3]->getString(), "192.168.1.20");

    giveTableInfo(kOwnUserId, 1, 8);
    EXPECT_FALSE(d.sameIp->isVisible());
}

// The addresses differ in the last byte alone, so all four have to be compared. The two empty
// chairs must not count as sharing one either.
TEST_F(TableControllerRoom, NoWarningWhileEveryAddressDiffers) {
    seat(0, kOwnUserId, "A", {1, 2, 3, 4});
    seat(2, 6003, "B", {1, 2, 3, 5});
    build();
    giveTableInfo(kOwnUserId, 0, 8);
    EXPECT_FALSE(table_->desk().sameIp->isVisible());
}

// Panels go by view position, counted from the local chair. With own chair 2, chair 2 is position
// 1, chair 3 is 2, chair 0 is 3 and chair 1 is 4.
TEST_F(TableControllerRoom, SeatPanelsShowSeatedPlayersAtTheirViewPositions) {
    seat(2, kOwnUserId, "Alexander");
    seat(3, 6003, "Bo");
    build(/*ownChair=*/2);
    room::wire::TableUserInfo w = tableInfo(kOwnUserId, 1, 8);
    // The counters are unsigned on the wire, so a loss travels as its wrapped value, 4294967284
    // for -12. The panel has to read it back as signed, or it would show that large number.
    w.counters[3][1] = uint32_t(-12);
    table_->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(w)));
    BQT_DeskNodes& d = table_->desk();
    EXPECT_TRUE(d.seat(1)->panel->isVisible());
    EXPECT_EQ(d.seat(1)->name->getString(), "Alex");
    EXPECT_TRUE(d.seat(2)->panel->isVisible());
    EXPECT_EQ(d.seat(2)->name->getString(), "Bo");
    EXPECT_EQ(d.seat(2)->card->getString(), "-12");
    EXPECT_FALSE(d.seat(3)->panel->isVisible());
    EXPECT_FALSE(d.seat(4)->panel->isVisible());

    // Marks follow the chair's view position.
    table_->displayUserReady(3, true);
    EXPECT_TRUE(d.seat(2)->ready->isVisible());
    table_->displayUserOffline(true, 0);
    EXPECT_TRUE(d.seat(3)->offline->isVisible());
    table_->displayUserOffline(true, 3);
    // Chair -1 stands for all seats: it clears the mark of chair 3 and also the one left on chair
    // 0.
    table_->displayUserOffline(false, -1);
    for (int p = 1; p <= 4; ++p) EXPECT_FALSE(d.seat(p)->offline->isVisible());
    table_->displayUserReady(7, true);  // no seat: ignored

    // A player who leaves takes his panel and his ready mark with him.
    tableView_->userExitTableWithChairID(3);
    EXPECT_FALSE(d.seat(2)->panel->isVisible());
    EXPECT_FALSE(d.seat(2)->ready->isVisible());
    EXPECT_TRUE(d.seat(1)->panel->isVisible());
}

// Getting ready does two things: it resets the desk locally and tells the server. The tile is laid
// face up first, or the face-down check would prove nothing.
TEST_F(TableControllerRoom, ReadyForTheNextHandClearsTheTilesAndTurnsTheCiTileOver) {
    build();
    table_->displayStartCiPai(false, 0x12);
    table_->WeChatRequestSingleBureauReady();
    EXPECT_TRUE(logged(tileLog, "clearCardLayer"));
    EXPECT_TRUE(table_->isCiFaceDown());
    EXPECT_FALSE(table_->desk().flowerPic->isVisible());
    EXPECT_TRUE(logged(requestLog, "WeChatSingleBureauReady"));
}

// The settings live in the shared application data and may hold either value, so the test reads
// them first and expects the opposite.
TEST_F(TableControllerRoom, SettingsListTogglesAndSavesTheSoundSettings) {
    build();
    ASSERT_TRUE(dialog::tapBound(table_->desk().functionButton));
    EXPECT_TRUE(table_->desk().listBg->isVisible());
    const bool musicOff = BQT_AppData::getInstance()->getCloseMusic();
    ASSERT_TRUE(dialog::tapBound(table_->desk().listMusic));
    EXPECT_EQ(BQT_AppData::getInstance()->getCloseMusic(), !musicOff);
    // The picture follows the new state: if music was off before the tap, the button must now use
    // the "ON" file.
    EXPECT_NE(table_->desk().listMusic->getRenderFile().find(musicOff ? "MusicONBtn1" : "MusicOFFBtn1"),
              std::string::npos);
    const int site = BQT_AppData::getInstance()->getSiteID();
    ASSERT_TRUE(dialog::tapBound(table_->desk().listYuYan));
    // The language entry switches between two values: 1 becomes 0, and anything else becomes 1.
    EXPECT_EQ(BQT_AppData::getInstance()->getSiteID(), site == 1 ? 0 : 1);
    table_->touchPanelEvent();
    EXPECT_FALSE(table_->desk().listBg->isVisible());
}

TEST_F(TableControllerRoom, ColoursChangeOnlyWhenTheyDifferAndAreChosen) {
    build();
    ASSERT_EQ(table_->getCardColorIndex(), 0);
    // A colour of -1 leaves that part alone, so this changes the desk and not the tiles. Desk
    // files are numbered from one, so index 2 loads file 3.
    table_->ChangeTableCardCorlor(2, -1);
    EXPECT_NE(table_->desk().deskBg->getRenderFile().find("ORBA_DeskBg_3.png"), std::string::npos);
    EXPECT_FALSE(logged(tileLog, "changeCardColor 2"));
    table_->ChangeTableCardCorlor(-1, 1);
    EXPECT_EQ(table_->getCardColorIndex(), 1);
    EXPECT_TRUE(logged(tileLog, "changeCardColor 1"));
    tileLog.clear();
    // The same index again must do nothing, since redrawing the tiles would leave an entry in the
    // log just cleared.
    table_->ChangeTableCardCorlor(-1, 1);
    EXPECT_TRUE(tileLog.empty());
    // The tile is laid face up first, because a new colour must swap its picture without turning
    // it over. Unlike the desk, colour 2 uses file 2.
    table_->displayStartCiPai(false, 0x21);
    table_->changeCiColor(2);
    EXPECT_NE(table_->desk().huCard->getRenderFile().find("south_meld_board_2.png"), std::string::npos);
    EXPECT_FALSE(table_->isCiFaceDown());
}

// The table keeps at most one vote screen, found by its name in the running scene. The message
// kind decides whether it is created, refreshed, replaced or removed.
TEST_F(TableControllerRoom, DissolveVoteScreensByMessageKind) {
    build();
    std::vector<bool> created;
    int loads = 0;
    // The first hook builds a screen, with or without buttons, and the second fills it from the
    // record. Counting them apart shows when a screen was reused.
    BQT_TableHooks::setVotePresenter({[&](bool buttons) {
                                          created.push_back(buttons);
                                          return eng::Node::create();
                                      },
                                      [&](eng::Node*, WeChatBQT_DismissGameInfo*) { ++loads; }});
    auto vote = [&](uint16_t kind) {
        room::wire::DismissGameInfo w;
        w.kind = kind;
        table_->WeChatOnUserReqDismiss(eng::adoptRef(WeChatBQT_DismissGameInfo::createWithNoAutoRelease(w)));
    };
    vote(0);  // a status with no screen: one without buttons
    vote(0);  // the same screen again
    eng::Node* first = running()->getChildByName(BQT_NetwrokProcessCenter::kVoteName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLocalZOrder(), BQT_NetwrokProcessCenter::kVoteZOrder);
    vote(1);  // a new request replaces it, with buttons
    eng::Node* second = running()->getChildByName(BQT_NetwrokProcessCenter::kVoteName);
    EXPECT_NE(second, first);
    EXPECT_EQ(created, (std::vector<bool>{false, true}));
    // Three messages of kind 0, 0 and 1 each load their record, but only two screens were built,
    // because the second status reused the first screen.
    EXPECT_EQ(loads, 3);
    // Kind 2 ends the vote: the screen goes and no new one is made.
    vote(2);
    EXPECT_EQ(running()->getChildByName(BQT_NetwrokProcessCenter::kVoteName), nullptr);
    table_->WeChatOnUserComfirm(false);
    EXPECT_TRUE(logged(requestLog, "WeChatUserDismissComfirm(false)"));
}

// The update may concern anyone in the room, so the user id has to match before the shared user is
// touched. The count is replaced, not added to: 3 becomes 40, not 43.
TEST_F(TableControllerRoom, RoomCardsOfTheLocalUserOnly) {
    build();
    LB_User::getInstance()->setRoomCardCount(3);
    room::wire::UserProps w;
    w.userId = 9999;
    w.roomCardCount = 40;
    table_->WeChatGameUpDataUserRoomCard(eng::adoptRef(WeChatBQT_GameUserProps::createWithNoAutoRelease(w)));
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 3);
    w.userId = kOwnUserId;
    table_->WeChatGameUpDataUserRoomCard(eng::adoptRef(WeChatBQT_GameUserProps::createWithNoAutoRelease(w)));
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 40);
}

// The description is compared in full, so a change of wording or punctuation shows up here. Under
// the soft rule it names the self-draw points, which the hard rule's summary leaves out.
TEST_F(TableControllerRoom, InvitationDescribesTheRule) {
    build();
    giveTableInfo(kOwnUserId, 0, 8);
    EXPECT_EQ(table_->inviteDescription(), "软次-杠底2分，自摸1分，次底9分 带字牌 速来大战一场");
    EXPECT_NE(table_->inviteTitle().find("——房号:123456"), std::string::npos);
}

// The toast comes up between 0.1 and 0.3 seconds after the failure, not inside the call. Code 1211
// has a text of its own, while 3 gets the general one.
TEST_F(TableControllerRoom, AFailedShareShowsTheDeskToast) {
    build();
    table_->onShareFailed(1211);
    clock().advance(0.1);
    EXPECT_FALSE(table_->desk().alertNode->isVisible());
    clock().advance(0.2);
    ASSERT_TRUE(table_->desk().alertNode->isVisible());
    EXPECT_EQ(table_->desk().tipsText->getString(), BQT_NetwrokProcessCenter::kTextInstallWeChat);
    ASSERT_TRUE(dialog::tapBound(table_->desk().sure1));
    // Gives the toast time to close, so that the second failure has to open the same node again
    // with its new text.
    clock().advance(0.5);
    EXPECT_FALSE(table_->desk().alertNode->isVisible());
    table_->onShareFailed(3);
    clock().advance(0.3);
    EXPECT_EQ(table_->desk().tipsText->getString(), BQT_NetwrokProcessCenter::kTextShareFailed);
}

}  // namespace
}  // namespace table_test

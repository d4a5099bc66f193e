// Voice messages at the table with the stand-in voice kit (a generated tone, a local file store)
// pumped every frame on the virtual clock: the push-to-talk overlay through its states, the 1 and
// 15 second limits, the level items, cancelling by sliding away, the address sent once uploaded,
// and the others' messages played one after another with the speaker's horn and the sounds
// ducked.

#include <filesystem>

#include "engine/Scheduler.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "table/TablePushToTalk.h"
#include "table/TableVoiceMessages.h"
#include "tests/support/Touches.h"
#include "tests/table/TableControllerFixture.h"
#include "voice/StandInVoiceKit.h"
#include "voice/WavFile.h"

namespace table_test {
namespace {

using PTT = TablePushToTalk;

// Fixture for voice tests. SetUp installs a StandInVoiceKit as the YVTool instance and pumps it
// from the scheduler, but does not build the table. Tests call buildTable themselves, so they can
// first change the permission, the kit or the pump that the login depends on.
class TableVoice : public TableControllerTest {
  protected:
    void SetUp() override {
        TableControllerTest::SetUp();
        auto kit = std::make_unique<YVSDK::StandInVoiceKit>();
        // Take the raw pointer before the unique_ptr is moved into setInstance below. From then on
        // YVTool owns the kit and kit_ only observes it.
        kit_ = kit.get();
        kit_->setRecorderFactory([] { return std::make_unique<YVSDK::ToneRecorder>(); });
        storeDir_ = dir_ + "/store/";
        // storedMessage writes into this same folder, so a test can offer a message from another
        // player without recording or uploading anything.
        kit_->setFileStore(std::make_unique<YVSDK::LocalVoiceFileStore>(storeDir_));
        YVSDK::YVTool::setInstance(std::move(kit));
        ASSERT_TRUE(kit_->initSDK(1000001, dir_, false, false));
        // The application pumps the kit every frame.
        eng::Director::getInstance()->getScheduler()->scheduleUpdate(
            this, 0, false, [](float dt) { YVSDK::YVTool::getInstance()->dispatchMsg(dt); });
        // Granted by default. A test that wants it refused clears it after SetUp and before
        // buildTable.
        WeChatBQT_GameControl::getInstance()->voicePermission = true;
        // User ids run from kOwnUserId - 1 at chair 0 to kOwnUserId + 2 at chair 3. The local
        // player's own id therefore falls on chair 1, the chair buildTable passes to build.
        for (uint16_t c = 0; c < 4; ++c) seat(c, kOwnUserId + c - 1, "P" + std::to_string(c));
    }
    void TearDown() override {
        // The pump is registered under this fixture as its target, so it has to leave the
        // scheduler before the fixture goes away. peekInstance may return null, hence the test
        // before use.
        if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleUpdate(this);
        TableControllerTest::TearDown();
    }

    // The table of the local player at chair 1, the kit's login report delivered.
    void buildTable() {
        build(1);
        // Two frames let the pump hand over the login report. The button and the messages depend
        // on that report, so tests start from a logged-in table unless they prevented the login
        // beforehand.
        clock().step(2);
        ptt_ = table_->getPushToTalk();
        voice_ = table_->getVoiceMessages();
        button_ = table_->desk().yuYinButton;
        ASSERT_TRUE(ptt_ && voice_ && button_);
    }

    static eng::Vec2 centre(const eng::Node* n) { return mjtest::centreOf(n); }
    eng::EventDispatcher* events() { return eng::Director::getInstance()->getEventDispatcher(); }
    void press() {
        // Takes a new touch id for each press, the first being 701. slide and release reuse the
        // current touch_, so they must follow a press and act on that same finger.
        events()->touchBegan(++touch_, centre(button_));
        clock().step();
    }
    void slide(bool inside) {
        // The point (640, 400) stands for anywhere off the button. It is also the point
        // release(false) uses, so a slide out and a release out agree on where the finger is.
        events()->touchMoved(touch_, inside ? centre(button_) : eng::Vec2(640, 400));
        clock().step();
    }
    void release(bool inside = true) {
        events()->touchEnded(touch_, inside ? centre(button_) : eng::Vec2(640, 400));
        clock().step();
    }
    std::string hint() const { return ptt_->hint()->getString(); }
    bool shown(eng::Node* n) const { return n && n->isVisible(); }
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        // rfind with start position 0 can only match at the beginning, so this is a "starts with"
        // test. Entries keep their arguments, which lets a test look at the address that was sent.
        for (const auto& r : requestLog)
            if (r.rfind("OnSendVoiceChat", 0) == 0) out.push_back(r);
        return out;
    }
    // A message of `seconds` in the file store, and its address.
    std::string storedMessage(const std::string& name, double seconds) {
        // 8000 samples make one second, so 0.5 s gives 4000 samples. They hold a constant non-zero
        // level, since only the length matters to the timings. The returned address is the scheme
        // followed by the file name, the form onUserVoiceChat is given.
        std::vector<int16_t> samples(size_t(seconds * 8000), 1000);
        EXPECT_TRUE(YVSDK::writeWav(storeDir_ + name, samples, 8000));
        return std::string(YVSDK::LocalVoiceFileStore::kScheme) + name;
    }
    // The voice messages played so far, in order.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const auto& c : eng::AudioEngine::getInstance()->calls())
            if (c.op == "playEffect" && c.kind == eng::SoundKind::VoiceMessage) out.push_back(c.file);
        return out;
    }
    // Positions count from 1 and the node arrays from 0, so position must be at least 1. With the
    // local player at chair 1, chairs 1, 2, 3 and 0 are positions 1, 2, 3 and 4. The shared layer,
    // the seat's node and its horn must be visible together.
    bool hornAt(int position) {
        BQT_DeskNodes& d = table_->desk();
        const size_t i = size_t(position - 1);
        return d.userYuyin->isVisible() && d.userYu[i]->isVisible() && d.horn[i]->isVisible();
    }
    float duck() const { return eng::AudioEngine::getInstance()->currentDuckFactor(); }

    // Not owned: the kit belongs to YVTool.
    YVSDK::StandInVoiceKit* kit_ = nullptr;
    std::string storeDir_;
    // This pointer and the two below are borrowed from the table. They are null until buildTable
    // runs and must not be used once the table's scene is popped.
    TablePushToTalk* ptt_ = nullptr;
    TableVoiceMessages* voice_ = nullptr;
    eng::ui::Widget* button_ = nullptr;
    int touch_ = 700;
};

TEST_F(TableVoice, TheButtonShowsOnceTheKitLoggedIn) {
    // Reports wait in the kit until the pump runs again.
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    // Takes off the pump that SetUp installed, so the login report stays queued however many
    // frames pass. The table is built and stepped exactly as buildTable does it, which leaves the
    // missing pump as the only difference.
    scheduler->unscheduleUpdate(this);
    build(1);
    clock().step(2);
    EXPECT_FALSE(table_->desk().yuYinButton->isVisible()) << "hidden until the login report";
    scheduler->scheduleUpdate(this, 0, false,
                              [](float dt) { YVSDK::YVTool::getInstance()->dispatchMsg(dt); });
    clock().step(2);
    EXPECT_TRUE(kit_->isLoginSuccess());
    EXPECT_TRUE(table_->desk().yuYinButton->isVisible());
}

TEST_F(TableVoice, WithoutPermissionOrLoginThereIsNoVoice) {
    // Must come before buildTable, because the login is attempted while the table is being built
    // and stepped.
    WeChatBQT_GameControl::getInstance()->voicePermission = false;
    buildTable();
    EXPECT_FALSE(kit_->isLoginSuccess());
    EXPECT_FALSE(button_->isVisible());
    table_->onUserVoiceChat(2, storedMessage("a.wav", 0.5));
    clock().advance(1.0);
    EXPECT_TRUE(played().empty());
    // The message is dropped, not parked: if it stayed pending it could start playing at some
    // later moment.
    EXPECT_TRUE(voice_->pending().empty());
}

TEST_F(TableVoice, ALoginTheKitRefusesLeavesTheButtonHidden) {
    // SetUp has already initialised the kit, so that has to be undone before buildTable triggers
    // the login.
    kit_->releaseSDK();  // not initialised: the kit refuses the login
    buildTable();
    EXPECT_FALSE(kit_->isLoginSuccess());
    EXPECT_FALSE(button_->isVisible());
    table_->onUserVoiceChat(2, storedMessage("a.wav", 0.5));
    clock().advance(1.0);
    EXPECT_TRUE(played().empty());
}

TEST_F(TableVoice, TheOverlayIsBuiltHiddenWhereItBelongs) {
    buildTable();
    ASSERT_NE(ptt_->panel(), nullptr);
    EXPECT_FALSE(ptt_->panel()->isVisible());
    EXPECT_EQ(ptt_->panel()->getPosition(), eng::Vec2(640, 360));
    EXPECT_EQ(ptt_->microphone()->getPosition(), eng::Vec2(100, 130));
    // The two notice icons and the hint are centred on the panel's width, so the expected x is
    // derived from the panel and not fixed.
    const float middle = ptt_->panel()->getContentSize().width / 2;
    EXPECT_EQ(ptt_->tooShortIcon()->getPosition(), eng::Vec2(middle, 220));
    EXPECT_EQ(ptt_->cancelIcon()->getPosition(), eng::Vec2(middle, 220));
    EXPECT_EQ(ptt_->hint()->getPosition(), eng::Vec2(middle, 50));
    EXPECT_EQ(ptt_->hint()->getFontSize(), 30);
    // The level items climb in steps of 20 and grow by an eighth: item 0 is at y 130 with scale
    // 0.5, item 2 at y 170 with scale 0.75.
    for (int i = 0; i < PTT::kLevelItems; ++i) {
        EXPECT_EQ(ptt_->levelItem(i)->getPosition(), eng::Vec2(220, 130 + 20.0f * i)) << i;
        EXPECT_FLOAT_EQ(ptt_->levelItem(i)->getScale(), 0.5f + i * 0.125f) << i;
    }
    ASSERT_NE(ptt_->forbidMark(), nullptr);
    // The mark lies exactly over the button, so moving the button in the layout means moving the
    // mark too.
    EXPECT_EQ(ptt_->forbidMark()->getPosition(), button_->getPosition());
    EXPECT_FALSE(ptt_->forbidMark()->isVisible());
    for (eng::Node* n : {ptt_->panel(), ptt_->microphone(), ptt_->tooShortIcon(), ptt_->cancelIcon(),
                         ptt_->forbidMark(), ptt_->levelItem(0)})
        EXPECT_TRUE(dynamic_cast<eng::ui::ImageView*>(n)->hasPicture()) << "picture missing";
}

TEST_F(TableVoice, HoldingTheButtonRecordsWithTheSoundsSilenced) {
    buildTable();
    press();
    EXPECT_TRUE(ptt_->isRecording());
    EXPECT_TRUE(kit_->isRecording());
    EXPECT_TRUE(shown(ptt_->panel()));
    EXPECT_TRUE(shown(ptt_->microphone()));
    EXPECT_FALSE(shown(ptt_->tooShortIcon()));
    EXPECT_FALSE(shown(ptt_->cancelIcon()));
    EXPECT_EQ(hint(), PTT::kHintSlide);
    clock().advance(0.5);
    EXPECT_FLOAT_EQ(duck(), 0.0f) << "music and effects are silent while recording";
    // With the half second before it this makes a recording of about 1.5 s, past the one second
    // minimum, so the release sends it.
    clock().advance(1.0);
    release();
    EXPECT_FALSE(ptt_->isRecording());
    EXPECT_FALSE(shown(ptt_->panel()));
    // Leaves time for the recorder to stop, the upload to finish and the playback to begin. The
    // 1.5 s file is still playing when the checks below run.
    clock().advance(0.5);
    EXPECT_FALSE(kit_->isRecording());
    // Uploaded, sent, and played back once to the speaker from his file.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].rfind("OnSendVoiceChat local:", 0), 0u);
    ASSERT_EQ(played().size(), 1u);
    EXPECT_EQ(played()[0], eng::FileUtils::getInstance()->getWritablePath() + PTT::kRecordFile);
    EXPECT_FALSE(hornAt(1)) << "no horn for one's own message";
    // Playback of a message ducks the sounds to a low level where recording silences them fully,
    // so the factor is low here but not required to be zero.
    EXPECT_LT(duck(), 0.2f);
    // Long enough for the rest of the 1.5 s playback to run out, after which the sounds must be
    // back at full level.
    clock().advance(2.0);
    EXPECT_FLOAT_EQ(duck(), 1.0f);
}

TEST_F(TableVoice, ARecordingUnderOneSecondIsTooShortAndSendsNothing) {
    buildTable();
    press();
    // Together with the frames stepped by press and release this stays clearly under one second.
    clock().advance(0.8);
    release();
    EXPECT_TRUE(ptt_->isTooShortShown());
    EXPECT_TRUE(shown(ptt_->panel()));
    EXPECT_TRUE(shown(ptt_->tooShortIcon()));
    EXPECT_FALSE(shown(ptt_->microphone()));
    for (int i = 0; i < PTT::kLevelItems; ++i) EXPECT_FALSE(shown(ptt_->levelItem(i)));
    EXPECT_EQ(hint(), PTT::kHintTooShort);
    // The kit's recording is cancelled and not merely stopped, which is what keeps the file from
    // being uploaded and sent.
    EXPECT_TRUE(kit_->isRecordCancelled());
    // Release has already stepped one frame, so this reaches about 0.92 s after it, still inside
    // the notice's second. The 0.2 s below then crosses the limit.
    clock().advance(0.9);
    EXPECT_TRUE(shown(ptt_->panel()));
    clock().advance(0.2);
    EXPECT_FALSE(shown(ptt_->panel())) << "the notice goes one second later";
    EXPECT_FALSE(ptt_->isTooShortShown());
    // Waits for an upload or playback that might still arrive late before checking that neither
    // happened.
    clock().advance(1.0);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(played().empty());
    EXPECT_FLOAT_EQ(duck(), 1.0f);
}

TEST_F(TableVoice, SlidingOffArmsTheCancelAndReleasingThereDropsTheRecording) {
    buildTable();
    press();
    // Two seconds is long enough to be sent, so when nothing goes out below it is due to the
    // cancel and not to the minimum length.
    clock().advance(2.0);
    slide(false);
    EXPECT_TRUE(ptt_->isCancelArmed());
    EXPECT_FALSE(shown(ptt_->microphone()));
    EXPECT_TRUE(shown(ptt_->cancelIcon()));
    for (int i = 0; i < PTT::kLevelItems; ++i) EXPECT_FALSE(shown(ptt_->levelItem(i)));
    EXPECT_EQ(hint(), PTT::kHintRelease);
    // Level reports change nothing meanwhile.
    table_->onRecordVoiceListern(
        std::make_unique<YVSDK::RecordVoiceNotify>(YVSDK::RecordVoiceNotify{0}).get());
    // A report of volume 0 shows five items in normal recording, as
    // LevelReportsChooseTheLevelItems checks. Staying hidden here means the report was ignored
    // while the cancel was armed.
    for (int i = 0; i < PTT::kLevelItems; ++i) EXPECT_FALSE(shown(ptt_->levelItem(i)));
    // Arming is reversible: coming back over the button restores the microphone and the first
    // hint, and the recording goes on.
    slide(true);
    EXPECT_FALSE(ptt_->isCancelArmed());
    EXPECT_TRUE(shown(ptt_->microphone()));
    EXPECT_FALSE(shown(ptt_->cancelIcon()));
    EXPECT_EQ(hint(), PTT::kHintSlide);
    slide(false);
    // The finger must be lifted outside. Lifting it over the button after the same two seconds
    // would send the message.
    release(false);
    EXPECT_FALSE(ptt_->isRecording());
    EXPECT_FALSE(shown(ptt_->panel()));
    EXPECT_TRUE(kit_->isRecordCancelled());
    clock().advance(1.0);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(played().empty());
    EXPECT_FLOAT_EQ(duck(), 1.0f);
}

TEST_F(TableVoice, TheHintCountsDownFromFiveSecondsAndFifteenSecondsStopByThemselves) {
    buildTable();
    press();
    clock().advance(4.9);
    EXPECT_EQ(hint(), PTT::kHintSlide);
    clock().advance(0.1 - 1.0 / 60);  // the press's own frame counted too: this lands on 5 s
    // The hint counts the time left of the 15 s: 15 - 5 = 10.
    EXPECT_EQ(hint(), "还可以说10秒");
    // Now 12.5 s in, with 2.5 s left. The hint shows 2, so the fraction is dropped.
    clock().advance(7.5);
    EXPECT_EQ(hint(), "还可以说2秒");
    // Brings the total to 15.05 s, just past the limit, with no release from the finger.
    clock().advance(2.55);
    EXPECT_FALSE(ptt_->isRecording()) << "stopped at 15 s";
    EXPECT_FALSE(shown(ptt_->panel()));
    clock().advance(0.5);
    ASSERT_EQ(sent().size(), 1u) << "sent although the finger is still down";
    EXPECT_FLOAT_EQ(duck(), 0.0f) << "the sounds wait for the release";
    // The late release must neither send a second message nor start anything new. It only lets the
    // sounds recover.
    release();
    EXPECT_EQ(sent().size(), 1u);
    // The player's own 15 s recording is played back after the release, so the wait has to outlast
    // it.
    clock().advance(20.0);
    EXPECT_FLOAT_EQ(duck(), 1.0f);
    // The recording is 15 s of sound.
    bool ok = false;
    const auto bytes = eng::FileUtils::getInstance()->getDataFromFile(
        eng::FileUtils::getInstance()->getWritablePath() + PTT::kRecordFile, &ok);
    ASSERT_TRUE(ok);
    // An unreadable file counts as 0 s and fails here. The tolerance covers the frame on which
    // recording starts and stops.
    EXPECT_NEAR(YVSDK::wavDuration(bytes).value_or(0), 15.0, 0.1);
}

// One level report and the number of items it should leave visible.
struct LevelCase {
    int volume;
    int shownItems;  // items 0 .. shownItems - 1 are shown
};

TEST_F(TableVoice, LevelReportsChooseTheLevelItems) {
    buildTable();
    press();
    // Louder reports show fewer items. The values sit on and just beside the steps: 19 and 20 both
    // give five, and 99 still gives two where 100 gives one.
    const LevelCase cases[] = {{0, 5}, {19, 5}, {20, 5}, {40, 4}, {60, 3}, {80, 2}, {99, 2}, {100, 1}};
    for (const LevelCase& k : cases) {
        YVSDK::RecordVoiceNotify r{k.volume};
        // The report goes straight to the table and no frame passes before the checks, so a report
        // from the kit's own recorder cannot come in between.
        table_->onRecordVoiceListern(&r);
        for (int i = 0; i < PTT::kLevelItems; ++i)
            EXPECT_EQ(shown(ptt_->levelItem(i)), i < k.shownItems) << "volume " << k.volume << " item " << i;
    }
    release();
}

TEST_F(TableVoice, OthersMessagesPlayInArrivalOrderWithTheHornAndTheSoundsDucked) {
    buildTable();
    // Each hand-over (the end report, then the next file fetched) takes a few frames.
    const std::string a = storedMessage("a.wav", 1.0), b = storedMessage("b.wav", 1.0),
                      c = storedMessage("c.wav", 1.0);
    table_->onUserVoiceChat(2, a);
    table_->onUserVoiceChat(1, storedMessage("own.wav", 0.3));  // one's own: ignored
    table_->onUserVoiceChat(3, b);
    table_->onUserVoiceChat(0, c);
    // The first message started at once and left the queue, and the player's own was ignored, so
    // only b and c wait.
    ASSERT_EQ(voice_->pending().size(), 2u);
    clock().advance(0.5);
    EXPECT_TRUE(hornAt(2));
    EXPECT_FALSE(hornAt(3));
    EXPECT_NEAR(duck(), TableVoiceMessages::kDuckLevel, 1e-4);
    // At 1.5 s the first message is over and the second is under way. The next checks fall at 2.6
    // s, inside the third, and at 3.8 s, when it has ended. The slack absorbs the frames lost at
    // each hand-over.
    clock().advance(1.0);
    EXPECT_FALSE(hornAt(2));
    EXPECT_TRUE(hornAt(3));
    clock().advance(1.1);
    EXPECT_FALSE(hornAt(3));
    EXPECT_TRUE(hornAt(4));
    clock().advance(1.2);
    EXPECT_FALSE(hornAt(4));
    const std::string cache = dir_ + "/voice_cache/";
    ASSERT_EQ(played().size(), 3u);
    // What is played is the fetched copy in the cache folder, not the file in the store, so only
    // the folder is compared here.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(played()[i].rfind(cache, 0), 0u) << played()[i];
    // In arrival order: the fetched files are a's, b's and c's.
    const std::string names[] = {"a.wav", "b.wav", "c.wav"};
    for (size_t i = 0; i < 3; ++i) {
        bool x = false, y = false;
        EXPECT_EQ(eng::FileUtils::getInstance()->getDataFromFile(played()[i], &x),
                  eng::FileUtils::getInstance()->getDataFromFile(storeDir_ + names[i], &y))
            << i;
    }
    // Ducking ends a little after the last message, once nothing is left in the queue.
    clock().advance(0.5);
    EXPECT_FLOAT_EQ(duck(), 1.0f);
    EXPECT_FALSE(voice_->isDucked());
}

TEST_F(TableVoice, AMessageThatCannotBeFetchedIsSkipped) {
    buildTable();
    const std::string good = storedMessage("good.wav", 0.4);
    // Nothing was ever written under this name, so the fetch fails.
    table_->onUserVoiceChat(2, "local:missing.wav");
    table_->onUserVoiceChat(3, good);
    // Three frames are enough for the failed fetch to be reported and the next message to start.
    // The horn must never stay with the seat whose message was lost.
    clock().step(3);
    EXPECT_FALSE(hornAt(2));
    EXPECT_TRUE(hornAt(3));
    clock().advance(1.0);
    ASSERT_EQ(played().size(), 1u);
    EXPECT_FALSE(hornAt(3));
    EXPECT_FLOAT_EQ(duck(), 1.0f);
}

TEST_F(TableVoice, PressingStopsThePlaybackAndWhatArrivesWhileRecordingWaits) {
    buildTable();
    // Five seconds, so that the playback can only have ended because of the press.
    table_->onUserVoiceChat(2, storedMessage("long.wav", 5.0));
    clock().step(2);
    ASSERT_TRUE(hornAt(2));
    press();
    clock().step(2);
    EXPECT_FALSE(kit_->isPlaying());
    EXPECT_FALSE(hornAt(2));
    table_->onUserVoiceChat(3, storedMessage("late.wav", 0.4));
    clock().advance(0.5);
    // Only the late message waits. The interrupted one is not put back in the queue.
    EXPECT_EQ(voice_->pending().size(), 1u) << "nothing plays over one's own recording";
    EXPECT_FALSE(hornAt(3));
    release();  // too short: nothing to send, so the waiting message plays now
    clock().step(2);
    EXPECT_TRUE(hornAt(3));
    EXPECT_TRUE(voice_->pending().empty());
}

TEST_F(TableVoice, LeavingTheTableMidRecordingBringsTheSoundsBack) {
    buildTable();
    table_->onUserVoiceChat(2, storedMessage("a.wav", 3.0));
    clock().step(2);
    press();
    clock().advance(0.5);
    // Makes sure the sounds really are held down before the scene goes, otherwise the checks below
    // would pass without showing anything.
    ASSERT_TRUE(eng::AudioEngine::getInstance()->isDucking());
    // Popping the scene in the middle of a press means no touch end arrives, so the table's own
    // clean-up has to stop the recorder and lift the ducking.
    eng::Director::getInstance()->popScene();
    clock().step(3);
    EXPECT_EQ(BQT_NetwrokProcessCenter::GetInstance(), nullptr);
    EXPECT_FALSE(eng::AudioEngine::getInstance()->isDucking());
    EXPECT_FALSE(kit_->isRecording());
    EXPECT_FALSE(kit_->isPlaying());
    // The table went with the popped scene, so the pointer is cleared before TearDown runs.
    table_ = nullptr;
}

}  // namespace
}  // namespace table_test

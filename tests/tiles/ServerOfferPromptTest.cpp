// The room server's own-turn offers as the real prompt shows them: every win the server would
// accept on an offer must be one that a prompt button sends, and every button must be accepted.

#include <algorithm>
#include <optional>
#include <set>

#include "server/game/HandEngine.h"
#include "server/room/WireViews.h"
#include "tests/server_game/Scenarios.h"
#include "tests/tiles/LayerFixture.h"

namespace {

namespace game = server::game;
using game::test::Script;

// Chair 0 holds 1111m 23m 456m 789m 5p and gets a 5p, the ci tile is 4m: the fourteen tiles win
// (111m 123m 456m 789m 55p) and the concealed gang of 1m with the ci tile wins too.
Script bothWinsScript(bool atStart) {
    Script s;
    s.hands[0] = "1111m23m456m789m5p";
    s.hands[3] = "447m369p258s1234z";  // the quiet hand without its 1m
    s.ci = "4m";
    if (atStart) {
        s.banker = 0;
        s.fourteenth = "5p";
    } else {
        s.banker = 3;
        s.fourteenth = "6z";  // played at once; nobody holds another
        s.draws = game::test::tiles("5p");
    }
    return s;
}

struct OfferCase {
    const char* name;
    bool atStart;
    bool hardCi;
};

class ServerOfferPrompt : public LayerTest, public ::testing::WithParamInterface<OfferCase> {
  protected:
    // The hand up to chair 0's offer: its events for chair 0, or the engine itself.
    game::HandEngine handAtOffer(std::vector<game::Event>* events = nullptr) {
        game::HandRule rule = game::test::kRule;
        rule.hardCi = GetParam().hardCi;
        const Script script = bothWinsScript(GetParam().atStart);
        game::HandEngine hand = game::test::startHandFor(script, rule);
        std::vector<game::Event> all = hand.takeEvents();
        if (!GetParam().atStart) {
            EXPECT_EQ(hand.playTile(3, game::test::tile("6z")), game::Refusal::None);
            for (auto& e : hand.takeEvents()) all.push_back(e);
        }
        if (events) {
            for (const auto& e : all)
                if (auto seen = game::viewFor(e, 0)) events->push_back(*seen);
        }
        return hand;
    }

    // A new tile layer fed with chair 0's records of the hand up to the offer, as the table feeds it.
    void showOffer() {
        if (layer_) layer_->removeFromParent();
        layer_ = BQT_SparrowCardLayer::create();
        scene_->addChild(layer_);
        requests_.operates.clear();
        std::vector<game::Event> events;
        handAtOffer(&events);
        for (const auto& e : events) {
            if (auto* s = std::get_if<game::GameStarted>(&e)) {
                BQT_GameStartInfo* info =
                    BQT_GameStartInfo::createWithNoAutoRelease(server::room::gameStartRecord(*s, 0));
                layer_->gameStartByInfo(info);
                info->release();
            } else if (auto* p = std::get_if<game::TilePlayed>(&e)) {
                layer_->gameOutCard(
                    BQT_GameOutCard::createWithNoAutoRelease(server::room::outCardRecord(*p)));
            } else if (auto* d = std::get_if<game::TileDrawn>(&e)) {
                layer_->gameSendCard(
                    BQT_GameSendCard::createWithNoAutoRelease(server::room::sendCardRecord(*d)));
            }
            clock().advance(8);  // the deal, the flight of a played tile
        }
    }

    // What a request does to the hand at the offer: the win kind when it wins, 0 when the hand goes
    // on, nullopt when refused.
    std::optional<uint32_t> outcome(const RecordedRequests::Operate& op) {
        game::HandEngine hand = handAtOffer();
        if (hand.operate(0, op.code, op.tile, op.fromWin) != game::Refusal::None) return std::nullopt;
        if (!hand.ended() || !hand.result()) return 0;
        return hand.result()->winKind[0];
    }
};

TEST_P(ServerOfferPrompt, EveryWinOnOfferHasAButtonAndEveryButtonIsAnswered) {
    showOffer();
    ASSERT_TRUE(prompt() && !prompt()->isHidden()) << "no prompt for the offer";
    std::vector<eng::MenuItemSprite*> buttons;
    for (auto* b : prompt()->getShownButtons())
        if (b != prompt()->getCancelButton()) buttons.push_back(b);
    ASSERT_FALSE(buttons.empty());
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), prompt()->getCiButton()), buttons.end());

    // The wins the buttons reach, each pressed on a prompt of its own.
    std::set<uint32_t> byButton;
    for (size_t k = 0; k < buttons.size(); ++k) {
        showOffer();
        std::vector<eng::MenuItemSprite*> shown;
        for (auto* b : prompt()->getShownButtons())
            if (b != prompt()->getCancelButton()) shown.push_back(b);
        ASSERT_EQ(shown.size(), buttons.size());
        shown[k]->activate();
        ASSERT_EQ(requests_.operates.size(), 1u) << "button " << k;
        const auto result = outcome(requests_.operates[0]);
        ASSERT_TRUE(result.has_value()) << "the server refused what button " << k << " sent";
        if (*result != 0) byButton.insert(*result);
    }

    // The wins the server accepts on this offer, whatever tile a win or a gang from the win
    // button names.
    std::set<uint32_t> accepted;
    for (uint8_t t : game::test::tiles("123456789m123456789p123456789s1234567z")) {
        for (const RecordedRequests::Operate& op :
             {RecordedRequests::Operate{t, 0x40, true}, RecordedRequests::Operate{t, 0x40, false},
              RecordedRequests::Operate{t, 0x10, true}}) {
            const auto result = outcome(op);
            if (result && *result != 0) accepted.insert(*result);
        }
    }
    EXPECT_EQ(byButton, accepted);
    // The gang ci scores more than the self-draw could and is the win that stands.
    EXPECT_EQ(accepted, std::set<uint32_t>{game::win::kAnCi});
}

INSTANTIATE_TEST_SUITE_P(Offers, ServerOfferPrompt,
                         ::testing::Values(OfferCase{"dealtSoftCi", true, false},
                                           OfferCase{"drawnSoftCi", false, false},
                                           OfferCase{"drawnHardCi", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

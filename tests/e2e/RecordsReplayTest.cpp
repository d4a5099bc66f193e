// Records end to end: a whole match played by four client runners (separate processes) against the
// room server in this process, then the web service started here on the same store, and the real
// client core in this process opening the history, the rounds and every round's replay by
// touches. The table the replay shows at every step must agree with what the runner of that
// player saw during the match (its journal): every discard in order, every change of melds, the
// wall counter. One round is stepped back to the start and forwards again; a playback code shared
// by one player, typed into another player's code entry, replays the same round.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/HostEntries.h"
#include "app/startup/AppDelegate.h"
#include "app/ui/DialogKit.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Menu.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "platform/RecordFile.h"
#include "platform/SettingsFile.h"
#include "platform/ShareKit.h"
#include "replay/BQT_Replay.h"
#include "screens/account/LobbyOpenedScreens.h"
#include "screens/room/WeChatBQT_HistoryScoreLayer.h"
#include "screens/room/WeChatBQT_LobbyOpeners.h"
#include "screens/room/WeChatBQT_ScoreDetailLayer.h"
#include "screens/room/WeChatBQT_ViewPlayTipsLayer.h"
#include "server/web/WebServer.h"
#include "session/BQT_AppData.h"
#include "tests/support/Singletons.h"
#include "tests/support/Touches.h"
#include "tools/matchrun/MatchHarness.h"
#include "tools/matchrun/MatchSummary.h"
#include "web/WebNames.h"

namespace {

// What a runner's journal says one chair's table did during one hand.
struct SeenHand {
    std::array<std::vector<int>, 4> discards;            // every tile that landed, in order
    std::array<std::vector<std::vector<int>>, 4> melds;  // the melds after every change
    std::vector<int> tilesLeft;                          // the counter, each new value
    std::array<std::vector<int>, 4> finalDiscards, finalMelds;
    int finalLeft = -1;
};

std::vector<int> hexList(const std::string& s) {
    std::vector<int> v;
    std::istringstream in(s);
    std::string h;
    while (in >> h) v.push_back(std::stoi(h, nullptr, 16));
    return v;
}

// The journal lines of each hand.
std::map<int, SeenHand> readJournal(const std::string& path) {
    std::map<int, SeenHand> hands;
    std::ifstream in(path);
    std::string line;
    SeenHand* h = nullptr;
    while (std::getline(in, line)) {
        int n = 0, chair = 0, tile = 0, left = 0;
        char rest[512];
        if (std::sscanf(line.c_str(), "hand %d", &n) == 1 && line.find(" starts") != std::string::npos) {
            h = &hands[n];
        } else if (std::sscanf(line.c_str(), "hand %d", &n) == 1 && line.find(" ends") != std::string::npos) {
            const size_t at = line.rfind("tiles left ");
            if (h && at != std::string::npos) h->finalLeft = std::atoi(line.c_str() + at + 11);
            h = nullptr;
        } else if (!h) {
            continue;
        } else if (std::sscanf(line.c_str(), "tiles left %d", &left) == 1) {
            h->tilesLeft.push_back(left);
        } else if (std::sscanf(line.c_str(), "chair %d discards %x", &chair, &tile) == 2 && chair >= 0 &&
                   chair < 4) {
            h->discards[size_t(chair)].push_back(tile);
        } else if (std::sscanf(line.c_str(), "chair %d melds [%511[^]]", &chair, rest) >= 1 && chair >= 0 &&
                   chair < 4) {
            h->melds[size_t(chair)].push_back(line.find("[]") != std::string::npos ? std::vector<int>{}
                                                                                   : hexList(rest));
        }
    }
    return hands;
}

// The same streams read off the replay, step by step.
struct ReplayedHand {
    struct Landed {
        int tile;
        bool taken;  // claimed off the discards later (the table may never have landed it)
    };
    std::array<std::vector<Landed>, 4> discards;
    std::array<std::vector<std::vector<int>>, 4> melds;
    std::vector<int> tilesLeft;
    std::vector<BQT_ReplayView> views;  // after every step, the start first
};

void follow(ReplayedHand& r, const BQT_ReplayView& before, const BQT_ReplayView& now) {
    for (size_t c = 0; c < 4; ++c) {
        const auto& d0 = before.byChair[c].discards;
        const auto& d1 = now.byChair[c].discards;
        if (d1.size() > d0.size()) r.discards[c].push_back({d1.back(), false});
        if (d1.size() < d0.size() && !r.discards[c].empty()) r.discards[c].back().taken = true;
        if (now.byChair[c].melds.size() != before.byChair[c].melds.size())
            r.melds[c].push_back(std::vector<int>(now.byChair[c].melds.begin(), now.byChair[c].melds.end()));
    }
    if (now.tilesLeft != before.tilesLeft) r.tilesLeft.push_back(now.tilesLeft);
}

bool sameView(const BQT_ReplayView& a, const BQT_ReplayView& b) {
    if (a.tilesLeft != b.tilesLeft || a.turnChair != b.turnChair) return false;
    for (size_t c = 0; c < 4; ++c) {
        const auto &x = a.byChair[c], &y = b.byChair[c];
        if (x.hand != y.hand || x.drawn != y.drawn || x.discards != y.discards || x.melds != y.melds)
            return false;
    }
    return true;
}

class RecordsReplay : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness_ = new MatchHarness();
        std::string error;
        ASSERT_TRUE(harness_->startServer(&error, 11)) << error;
        MatchSpec spec;
        spec.speed = 20;
        runs_ = new std::array<ClientRun, 4>(harness_->play(spec));
        for (int i = 0; i < 4; ++i) ASSERT_EQ((*runs_)[i].exitCode, 0) << "runner " << i + 1 << " failed";
        harness_->server()->sync();
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
        if (harness_) harness_->stopServer();
        delete harness_;
        harness_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(harness_, nullptr);
        char tmpl[] = "/tmp/mj-records-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(dir_);
        const char* src = std::getenv("MJ_SOURCE_DIR");
        fu->setDefaultResourceRootPath(src ? src : std::filesystem::current_path().string());
        fu->setSearchPaths(AppDelegate::resourceSearchPaths());
        driver_ = std::make_unique<eng::FrameDriver>();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
        driver_->step();

        server::web::WebSettings ws;
        ws.port = 0;
        ws.storePath = harness_->storePath();
        ws.threads = 4;
        ws.storeConnections = 2;
        std::string error;
        web_ = server::web::WebServer::start(ws, &error);
        ASSERT_TRUE(web_) << error;
        LB_GameCfg::getInstance()->readCfgText(
            "<GameCfg><Android_Url>http://127.0.0.1:" + std::to_string(web_->port()) +
            "/MahjongService.asmx</Android_Url><DefaultNamespace>"
            "http://tempuri.org/</DefaultNamespace></GameCfg>");
        AppNativeListener::install();
        auto host = std::make_unique<platform::DesktopHost>(platform::DesktopHostConfig{});
        platform::DesktopHost* desktop = host.get();
        platform::Kits::setHost(std::move(host));
        desktop->deliverStartupInfo();  // WeChat is installed
        driver_->step();
        platform::KitSettings::getInstance()->set(webnames::kServiceUserSetting, ws.headerUser);
        platform::KitSettings::getInstance()->set(webnames::kServicePasswordSetting, ws.headerPassword);
        installLobbyOpenedScreens();
    }
    void TearDown() override {
        lobby_openers::reset();
        mjtest::resetClient();
        driver_.reset();
        if (web_) web_->stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void signIn(int client) {
        LB_User::getInstance()->setUserID(MatchHarness::kFirstUser + uint32_t(client));
        LB_User::getInstance()->setPassword("secret-" + std::to_string(MatchHarness::kFirstUser + client));
    }
    bool waitFor(const std::function<bool()>& p, double seconds = 20) {
        return driver_->runUntil([&] { return p(); }, seconds);
    }
    // A finger on the centre of a node.
    void touch(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        driver_->step();
        mjtest::tapAt(mjtest::centreOf(n));
    }
    BQT_Replay* replay() const {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s ? dynamic_cast<BQT_Replay*>(s->getChildByName(BQT_Replay::kName)) : nullptr;
    }

    // The client's history, opened from the lobby's slot, with its list in.
    WeChatBQT_HistoryScoreLayer* openHistory() {
        auto* h = dynamic_cast<WeChatBQT_HistoryScoreLayer*>(lobby_openers::makeHistory());
        EXPECT_NE(h, nullptr);
        if (!h) return nullptr;
        scene_->addChild(h, WeChatBQT_HistoryScoreLayer::kZOrder);
        EXPECT_TRUE(waitFor([h] { return h->getListView()->itemCount() > 0; })) << "no match in the history";
        return h;
    }
    WeChatBQT_ScoreDetailLayer* openRounds(WeChatBQT_HistoryScoreLayer* h) {
        touch(h->getListView()->getItem(0)->seekByName("scoreList_0"));
        auto* d =
            dynamic_cast<WeChatBQT_ScoreDetailLayer*>(h->getChildByName(WeChatBQT_ScoreDetailLayer::kName));
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        EXPECT_TRUE(waitFor([d] { return d->getListView()->itemCount() > 0; })) << "no rounds";
        return d;
    }
    eng::ui::Button* roundButton(WeChatBQT_ScoreDetailLayer* d, size_t row, int tag) {
        for (eng::Node* n : d->getListView()->getItem(ssize_t(row))->getChildren())
            if (auto* b = dynamic_cast<eng::ui::Button*>(n); b && b->getTag() == tag) return b;
        return nullptr;
    }
    // Steps the running replay to its end by the forward arrow.
    ReplayedHand stepThrough(BQT_Replay* r) {
        ReplayedHand out;
        r->playPause();  // paused: only the touches move it
        out.views.push_back(r->view());
        const size_t n = r->getOrders().size();
        for (size_t i = 0; i < n && replay() == r; ++i) {
            touch(r->getForwardItem());
            if (replay() != r) break;  // "M" closed it
            EXPECT_EQ(r->getIndex(), i + 1);
            follow(out, out.views.back(), r->view());
            out.views.push_back(r->view());
        }
        return out;
    }
    void expectAgrees(const ReplayedHand& r, const SeenHand& seen, int round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (size_t c = 0; c < 4; ++c) {
            // Every discard the table landed, in order; the replay also lands a tile that a claim
            // took while the table still had it in flight, and the runner stops reading the
            // stream at the hand's end (the discards at the end are compared below).
            size_t k = 0;
            for (const auto& d : r.discards[c]) {
                if (k < seen.discards[c].size() && seen.discards[c][k] == d.tile)
                    ++k;
                else  // or one that landed after the runner stopped watching the hand (the end counts)
                    EXPECT_TRUE(d.taken || k == seen.discards[c].size())
                        << "chair " << c << ": the replay landed " << std::hex << d.tile
                        << " where the table did not";
            }
            EXPECT_EQ(k, seen.discards[c].size())
                << "discards of chair " << c << ": " << ::testing::PrintToString(seen.discards[c]);
            EXPECT_EQ(r.melds[c], seen.melds[c]) << "melds of chair " << c;
            EXPECT_EQ(std::vector<int>(r.views.back().byChair[c].discards.begin(),
                                       r.views.back().byChair[c].discards.end()),
                      seen.finalDiscards[c])
                << "discards at the end, chair " << c;
            EXPECT_EQ(std::vector<int>(r.views.back().byChair[c].melds.begin(),
                                       r.views.back().byChair[c].melds.end()),
                      seen.finalMelds[c])
                << "melds at the end, chair " << c;
        }
        // The runner reads the counter once a frame, the deal included (the replay starts after
        // it): every value it saw from the replay's start on, the replay showed, in order.
        const int start = r.views.front().tilesLeft;
        std::vector<int> shown{start};
        shown.insert(shown.end(), r.tilesLeft.begin(), r.tilesLeft.end());
        std::vector<int> seenAfterDeal;
        for (int v : seen.tilesLeft)
            if (v <= start) seenAfterDeal.push_back(v);
        size_t k = 0;
        for (int v : shown)
            if (k < seenAfterDeal.size() && seenAfterDeal[k] == v) ++k;
        EXPECT_EQ(k, seenAfterDeal.size())
            << "the counter went another way: replay " << ::testing::PrintToString(shown) << ", table "
            << ::testing::PrintToString(seenAfterDeal);
        EXPECT_EQ(r.views.back().tilesLeft, seen.finalLeft);
    }

    static MatchHarness* harness_;
    static std::array<ClientRun, 4>* runs_;
    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    eng::Scene* scene_ = nullptr;
    std::unique_ptr<server::web::WebServer> web_;
};

MatchHarness* RecordsReplay::harness_ = nullptr;
std::array<ClientRun, 4>* RecordsReplay::runs_ = nullptr;

TEST_F(RecordsReplay, EveryRoundReplaysAsTheTableShowedIt) {
    const int client = 1;  // chair 1, a joiner
    signIn(client);
    auto journal = readJournal((*runs_)[client].eventsPath);
    const MatchSummary summary = MatchSummary::parse((*runs_)[client].summaryJson);
    ASSERT_TRUE(summary.ok);
    for (const SummaryHand& sh : summary.hands) {
        journal[sh.number].finalDiscards = sh.discards;
        journal[sh.number].finalMelds = sh.melds;
    }
    ASSERT_FALSE(journal.empty()) << "no hands in " << (*runs_)[client].eventsPath;
    WeChatBQT_HistoryScoreLayer* h = openHistory();
    ASSERT_NE(h, nullptr);
    WeChatBQT_ScoreDetailLayer* d = openRounds(h);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getListView()->itemCount(), journal.size());
    for (size_t row = 0; row < d->getListView()->itemCount(); ++row) {
        const int round = int(row) + 1;
        eng::ui::Button* play = roundButton(d, row, 1);
        ASSERT_NE(play, nullptr) << "round " << round << " has no play button";
        touch(play);
        ASSERT_TRUE(waitFor([this] { return replay() != nullptr; })) << "round " << round << " did not open";
        BQT_Replay* r = replay();
        EXPECT_EQ(r->getOwnChair(), client);
        EXPECT_EQ(r->getInfo().roundNumber, round);
        const ReplayedHand replayed = stepThrough(r);
        expectAgrees(replayed, journal.at(round), round);
        EXPECT_TRUE(r->isEndMarkerShown());

        if (row == 0) {
            // Back to the start by the back arrow, each step the state it had going forwards.
            for (size_t i = replayed.views.size() - 1; i-- > 0;) {
                touch(r->getBackItem());
                ASSERT_TRUE(sameView(r->view(), replayed.views[i])) << "back at step " << i;
            }
            EXPECT_EQ(r->getIndex(), 0u);
            EXPECT_FALSE(r->isEndMarkerShown());
            for (size_t i = 1; i < replayed.views.size(); ++i) {
                touch(r->getForwardItem());
                ASSERT_TRUE(sameView(r->view(), replayed.views[i])) << "forwards again at step " << i;
            }
        }
        touch(r->getCloseItem());
        ASSERT_TRUE(waitFor([this] { return replay() == nullptr; }));
    }
    // The rounds were fetched once each; a second press plays the kept record.
    EXPECT_EQ(BQT_AppData::getInstance()->replayCount(), journal.size());
    touch(roundButton(d, 0, 1));
    driver_->step(2);
    ASSERT_NE(replay(), nullptr);
    EXPECT_EQ(eng::HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(RecordsReplay, ASharedPlaybackCodeReplaysTheSameRoundForAnotherPlayer) {
    // Player 1 shares round 2.
    signIn(0);
    WeChatBQT_HistoryScoreLayer* h = openHistory();
    ASSERT_NE(h, nullptr);
    WeChatBQT_ScoreDetailLayer* d = openRounds(h);
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->getListView()->itemCount(), 2u);
    touch(roundButton(d, 1, 2));
    std::string code;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& rec : platform::readRecords(platform::FileShareKit::kRecordFile)) {
            auto it = rec.find("content");
            if (it == rec.end()) continue;
            const auto& c = it->second.asValueMap();
            if (c.count("type") && c.at("type").asString() == "1") code = c.at("content").asString();
        }
        return !code.empty();
    })) << "no playback code was shared";
    ASSERT_LE(code.size(), 12u);
    // Player 1's own replay of the round.
    touch(roundButton(d, 1, 1));
    ASSERT_TRUE(waitFor([this] { return replay() != nullptr; }));
    const ReplayedHand own = stepThrough(replay());
    touch(replay()->getCloseItem());
    ASSERT_TRUE(waitFor([this] { return replay() == nullptr; }));
    h->removeFromParent();

    // Player 3 types the code into his code entry.
    signIn(2);
    h = openHistory();
    ASSERT_NE(h, nullptr);
    touch(h->getLayoutRoot()->seekByName("btn_hs_lookotherback"));
    auto* entry =
        dynamic_cast<WeChatBQT_ViewPlayTipsLayer*>(h->getChildByName(WeChatBQT_ViewPlayTipsLayer::kName));
    ASSERT_NE(entry, nullptr);
    driver_->advance(0.3);
    for (char c : code) touch(entry->getLayoutRoot()->seekByName(std::string("vt_btn_num") + c));
    EXPECT_EQ(entry->getCode(), code);
    touch(entry->getLayoutRoot()->seekByName("vt_btn_ok"));
    ASSERT_TRUE(waitFor([this] { return replay() != nullptr; })) << "the code opened no replay";
    BQT_Replay* r = replay();
    EXPECT_EQ(r->getInfo().roundNumber, 2);
    EXPECT_EQ(r->getOwnChair(), 2);  // he played in it: his own seat
    const ReplayedHand other = stepThrough(r);
    ASSERT_EQ(other.views.size(), own.views.size());
    for (size_t i = 0; i < own.views.size(); ++i)
        EXPECT_TRUE(sameView(other.views[i], own.views[i])) << "step " << i;
    EXPECT_EQ(BQT_AppData::getInstance()->replayCount(), 1u);  // only player 1's own round was kept
}

TEST_F(RecordsReplay, TheExportWritesTheRoundAsThePlayerShowsIt) {
    const int client = 3;
    signIn(client);
    WeChatBQT_HistoryScoreLayer* h = openHistory();
    ASSERT_NE(h, nullptr);
    const eng::ValueMap& row = h->getListData().at("scoreList_0").asValueMap();
    const std::string game = row.at("GameNum").asString(), room = std::to_string(row.at("RoomNum").asInt());
    const std::string out = dir_ + "/round3.json";
    const std::string cmd =
        std::string(MJ_CLIENT_BINARY) + " --export-replay " + out +
        " --web-url http://127.0.0.1:" + std::to_string(web_->port()) + "/MahjongService.asmx --user-id " +
        std::to_string(MatchHarness::kFirstUser + client) + " --password-file " + harness_->dir() + "/pw" +
        std::to_string(client + 1) + " --game-num " + game + " --room-num " + room +
        " --round 3 --writable " + dir_ + " > " + dir_ + "/export.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readWholeFile(dir_ + "/export.log");
    rapidjson::Document doc;
    doc.Parse(readWholeFile(out).c_str());
    ASSERT_TRUE(doc.IsObject()) << readWholeFile(out).substr(0, 200);
    EXPECT_STREQ(doc["format"].GetString(), "mj-replay-1");
    EXPECT_EQ(doc["round"].GetInt(), 3);
    EXPECT_EQ(doc["viewedFrom"].GetInt(), client);
    // The last state is the table at the end of round 3 as this player's runner saw it.
    const MatchSummary summary = MatchSummary::parse((*runs_)[client].summaryJson);
    ASSERT_GE(summary.hands.size(), 3u);
    const SummaryHand& hand = summary.hands[2];
    const auto& steps = doc["steps"];
    ASSERT_GT(steps.Size(), 0u);
    const auto& last = steps[steps.Size() - 1]["state"];
    EXPECT_EQ(last["tilesLeft"].GetInt(), hand.tilesLeft);
    for (unsigned c = 0; c < 4; ++c) {
        std::vector<int> discards, melds;
        for (const auto& t : last["seats"][c]["discards"].GetArray()) discards.push_back(t.GetInt());
        for (const auto& t : last["seats"][c]["melds"].GetArray()) melds.push_back(t.GetInt());
        EXPECT_EQ(discards, hand.discards[c]) << "chair " << c;
        EXPECT_EQ(melds, hand.melds[c]) << "chair " << c;
    }
}

}  // namespace

/*
 * Drives the loading scene and the deep link handling of MWCallBack on a clock the tests advance
 * by hand. SetCallBack stores the room number at once, but the hand-over to a screen comes about
 * 0.2 s later, when the running scene's children are looked up by name, the lobby before the first
 * login screen. If neither takes it, the start stays pending until it is cleared or taken. The two
 * fakes stand in for those screens and count the calls they get.
 */
#include "AppFixture.h"
#include "engine/ui/ImageView.h"

namespace {

// Carries both the name and the role: a node with the lobby's name alone is passed over, as a test
// below shows.
class FakeLobby : public eng::Node, public MWLobbyTarget {
  public:
    static FakeLobby* create() {
        auto* n = new FakeLobby;
        n->setName(MWCallBack::kLobbyName);
        // The creator keeps no reference of its own, so the tests add the node to a scene before
        // they advance the clock.
        n->autorelease();
        return n;
    }
    void JoinGameTable() override { ++joins; }
    int joins = 0;
};

class FakeFirstLogin : public eng::Node, public MWLoginTarget {
  public:
    static FakeFirstLogin* create() {
        auto* n = new FakeFirstLogin;
        n->setName(MWCallBack::kFirstLoginName);
        n->autorelease();
        return n;
    }
    void SimulationClick() override { ++clicks; }
    int clicks = 0;
};

eng::Scene* running() {
    return eng::Director::getInstance()->getRunningScene();
}

}  // namespace

class LoadingTest : public AppTest {};

TEST_F(LoadingTest, HandsOverOnceAfterOneAndAHalfSeconds) {
    int made = 0;
    LB_LoadingScene::setNextSceneFactory([&made] {
        ++made;
        return eng::Scene::create();
    });
    eng::Director::getInstance()->runWithScene(LB_LoadingScene::createScene());
    clock().step();
    eng::Scene* loading = running();
    ASSERT_NE(loading, nullptr);
    // 1.45 s is just short of the 1.5 s limit; the 0.1 s below brings it to 1.55 s, just past it.
    clock().advance(1.45);
    EXPECT_EQ(running(), loading);
    EXPECT_EQ(made, 0);
    clock().advance(0.1);
    EXPECT_NE(running(), loading);
    EXPECT_EQ(made, 1);
    // A timer that kept firing would call the factory again in these five seconds.
    clock().advance(5);
    EXPECT_EQ(made, 1);
}

TEST_F(LoadingTest, WithoutTheFirstLoginScreenAPlaceholderFollows) {
    // No factory is set here, so the loading scene falls back to its default successor.
    eng::Director::getInstance()->runWithScene(LB_LoadingScene::createScene());
    clock().advance(1.6);
    ASSERT_NE(running(), nullptr);
    EXPECT_NE(running()->getChildByName(FirstLoginPlaceholder::kName), nullptr);
}

TEST_F(LoadingTest, TheLoadingLayerHasItsBackgroundPicture) {
    auto* layer = LB_LoadingScene::create();
    auto* background = dynamic_cast<eng::ui::ImageView*>(layer->seekByName(LB_LoadingScene::kBackground));
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(background->hasPicture()) << "the picture is not among the resources yet";
}

class DeepLinkTest : public AppTest {};

TEST_F(DeepLinkTest, ArrivingDuringTheLoadingScreenLeavesItPendingForTheLogin) {
    eng::Director::getInstance()->runWithScene(LB_LoadingScene::createScene());
    clock().step();
    MWCallBack* mw = MWCallBack::getInstance();
    mw->SetCallBack("123456");
    EXPECT_EQ(mw->getRoomNumber(), 123456);
    // False here does not mean the link was handled: the flag is raised only when the dispatch
    // finds no taker, at 0.2 s, between this check and the one at 0.25 s.
    clock().advance(0.15);
    EXPECT_FALSE(mw->isStartPending()) << "dispatched 0.2 s later";
    clock().advance(0.1);
    EXPECT_TRUE(mw->isStartPending());
    EXPECT_EQ(mw->getRoomNumber(), 123456);
}

TEST_F(DeepLinkTest, TheLobbyJoinsAndTheFirstLoginScreenLogsIn) {
    eng::Scene* scene = runScene();
    auto* login = FakeFirstLogin::create();
    scene->addChild(login);
    MWCallBack::getInstance()->SetCallBack("222333");
    clock().advance(0.25);
    EXPECT_EQ(login->clicks, 1);
    EXPECT_FALSE(MWCallBack::getInstance()->isStartPending());

    auto* lobby = FakeLobby::create();
    scene->addChild(lobby);  // the lobby is asked first
    // The same number again: the first link was used up, so this starts a new dispatch, and the
    // login's count staying at 1 shows that only one screen is served.
    MWCallBack::getInstance()->SetCallBack("222333");
    clock().advance(0.25);
    EXPECT_EQ(lobby->joins, 1);
    EXPECT_EQ(login->clicks, 1);
}

TEST_F(DeepLinkTest, AChildWithTheNameButNotTheRoleLeavesItPending) {
    eng::Scene* scene = runScene();
    auto* impostor = eng::Node::create();
    impostor->setName(MWCallBack::kLobbyName);
    scene->addChild(impostor);
    MWCallBack::getInstance()->SetCallBack("5");
    clock().advance(0.25);
    EXPECT_TRUE(MWCallBack::getInstance()->isStartPending());
}

TEST_F(DeepLinkTest, NullClearsAndTextThatIsNoNumberGivesZero) {
    runScene();
    MWCallBack* mw = MWCallBack::getInstance();
    // Leading digits count and the rest is dropped, so "12ab" gives 12. A number too big for an
    // int gives 0, not a clamped or wrapped value.
    const struct {
        const char* text;
        int room;
    } cases[] = {{"654321", 654321}, {"12ab", 12}, {"abc", 0}, {"", 0}, {"99999999999999", 0}};
    for (const auto& c : cases) {
        mw->SetCallBack(c.text);
        EXPECT_EQ(mw->getRoomNumber(), c.room) << c.text;
    }
    // The last case left room 0, yet the start becomes pending: a zero room number does not stop
    // the dispatch.
    clock().advance(0.25);
    ASSERT_TRUE(mw->isStartPending());
    mw->SetCallBack(nullptr);
    EXPECT_EQ(mw->getRoomNumber(), 0);
    EXPECT_FALSE(mw->isStartPending());
}

TEST_F(DeepLinkTest, ClearingBeforeTheDispatchCancelsIt) {
    eng::Scene* scene = runScene();
    auto* lobby = FakeLobby::create();
    scene->addChild(lobby);
    MWCallBack::getInstance()->SetCallBack("777777");
    MWCallBack::getInstance()->clear();
    // Well past the 0.2 s delay, so a dispatch that survived clear() would have reached the lobby.
    clock().advance(0.5);
    EXPECT_EQ(lobby->joins, 0);
}

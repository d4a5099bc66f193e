/*
 * Checks how the director changes scenes: which callbacks run in which order, which timers keep
 * going, and how long a fade lasts. Scenes that log their callbacks into a shared list make the
 * order visible. Changes are requested first and looked at after the clock has moved on.
 */
#include "EngineFixture.h"

using namespace eng;

namespace {
struct LoggingScene : Scene {
    std::vector<std::string>* log = nullptr;
    // Sets the log before the scene is handed to the director, since the callbacks write through
    // that pointer without a check.
    static LoggingScene* make(const std::string& name, std::vector<std::string>* log) {
        auto* s = new LoggingScene;
        s->init();
        s->setName(name);
        s->log = log;
        s->autorelease();
        return s;
    }
    void onEnter() override { Scene::onEnter(); log->push_back(getName() + ".enter"); }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log->push_back(getName() + ".ready");
    }
    void onExit() override { Scene::onExit(); log->push_back(getName() + ".exit"); }
    void cleanup() override { Scene::cleanup(); log->push_back(getName() + ".cleanup"); }
};
}  // namespace

class DirectorTest : public EngineTest {
protected:
    std::vector<std::string> log;  // outlives the scenes, which still log at teardown
};

TEST_F(DirectorTest, PushPopReplaceRunTheRightCallbacks) {
    Director* d = Director::getInstance();
    d->replaceScene(LoggingScene::make("A", &log));
    clock().step();
    // Pushing makes A exit without cleanup, as it will come back. Popping cleans B up and enters A
    // again, and the later replace ends A for good.
    d->pushScene(LoggingScene::make("B", &log));
    clock().step();
    d->popScene();
    clock().step();
    d->replaceScene(LoggingScene::make("C", &log));
    clock().step();
    EXPECT_EQ(log, (std::vector<std::string>{"A.enter", "A.ready", "A.exit", "B.enter", "B.ready", "B.exit",
                                             "B.cleanup", "A.enter", "A.ready", "A.exit", "A.cleanup",
                                             "C.enter", "C.ready"}));
    EXPECT_EQ(d->getRunningScene()->getName(), "C");
    EXPECT_EQ(d->getSceneCount(), 1u);
}

TEST_F(DirectorTest, PushedSceneKeepsUnderlyingTimersPaused) {
    Director* d = Director::getInstance();
    int ticks = 0;
    scene_->schedule([&](float) { ++ticks; }, 0.1f, "t");
    d->pushScene(Scene::create());
    clock().advance(1);
    EXPECT_EQ(ticks, 0);
    d->popScene();
    clock().advance(1);
    // One second has room for about ten ticks of 0.1 s; the bound leaves one to spare for the
    // scene change.
    EXPECT_GE(ticks, 9);
}

TEST_F(DirectorTest, FadeTransitionTakesItsDuration) {
    Director* d = Director::getInstance();
    d->replaceScene(LoggingScene::make("A", &log));
    clock().step();
    // Drops A's own entry callbacks, so the list starts with the transition.
    log.clear();
    auto* b = LoggingScene::make("B", &log);
    d->replaceScene(TransitionFade::create(0.5f, b));
    clock().step();
    // B enters while A has not yet exited, so both scenes are live during the fade.
    EXPECT_EQ(log, (std::vector<std::string>{"B.enter"}));
    clock().advance(0.4);
    EXPECT_NE(d->getRunningScene(), b);
    // Brings the time past the 0.5 s duration: 0.4 + 0.15 is 0.55 s, besides the first step.
    clock().advance(0.15);
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_EQ(log, (std::vector<std::string>{"B.enter", "A.exit", "B.ready", "A.cleanup"}));
}

TEST_F(DirectorTest, NotificationNodeOutlivesSceneChanges) {
    Director* d = Director::getInstance();
    Node* note = Node::create();
    d->setNotificationNode(note);
    int ticks = 0;
    note->schedule([&](float) { ++ticks; }, 0.1f, "t");
    d->replaceScene(Scene::create());
    clock().advance(0.5);
    d->replaceScene(Scene::create());
    clock().advance(0.5);
    // Five ticks in each half second: none lost and none doubled by the scene changes.
    EXPECT_EQ(ticks, 10);
    EXPECT_TRUE(note->isRunning());
}

TEST_F(DirectorTest, DesignResolution) {
    Director* d = Director::getInstance();
    d->setDesignResolutionSize(1280, 720);
    EXPECT_EQ(d->getVisibleSize(), Size(1280, 720));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2::ZERO);
}

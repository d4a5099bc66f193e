// Frame cost of a 10,000-node tree: every node running an action (action step plus
// transform propagation), and the same tree only walked (transforms of moved nodes).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

const int kNodes = getenv("MJ_BENCH_NODES") ? atoi(getenv("MJ_BENCH_NODES")) : 10000;

// 100 groups of 99 leaves under one scene: roughly the shape of a busy table.
Scene* buildTree(bool withActions) {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    d->applyPendingScene();
    int made = 0;
    while (made < kNodes) {
        Node* group = Node::create();
        group->setPosition(Vec2(float(made % 1280), float(made % 720)));
        scene->addChild(group);
        ++made;
        for (int i = 0; i < 99 && made < kNodes; ++i, ++made) {
            Node* leaf = Node::create();
            leaf->setContentSize(Size(40, 58));
            leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
            leaf->setPosition(Vec2(float(i * 3), float(i * 2)));
            if (withActions)
                leaf->runAction(RepeatForever::create(
                    Sequence::create({MoveBy::create(0.5f, Vec2(10, 5)), MoveBy::create(0.5f, Vec2(-10, -5))})));
            group->addChild(leaf);
        }
    }
    return scene;
}

void frameLoop(benchmark::State& state, bool withActions) {
    buildTree(withActions);
    Director* d = Director::getInstance();
    for (int i = 0; i < 3; ++i) d->mainLoop(1.0f / 60);  // warm up
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.counters["ns_per_node_frame"] =
        benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::destroyInstance();
}

void BM_TreeWithActions(benchmark::State& state) { frameLoop(state, true); }
void BM_TreeWalkOnly(benchmark::State& state) { frameLoop(state, false); }

// Walk with every node's transform dirtied, without action steps: propagation alone.
void BM_TreeWalkAllDirty(benchmark::State& state) {
    Scene* scene = buildTree(false);
    Director* d = Director::getInstance();
    std::vector<Node*> all;
    for (Node* g : scene->getChildren())
        for (Node* l : g->getChildren()) all.push_back(l);
    float x = 0;
    for (auto _ : state) {
        x += 0.5f;
        for (Node* n : all) n->setPositionX(x);
        d->mainLoop(1.0f / 60);
    }
    state.counters["ns_per_node_frame"] =
        benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::destroyInstance();
}

}  // namespace

BENCHMARK(BM_TreeWithActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeWalkOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeWalkAllDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

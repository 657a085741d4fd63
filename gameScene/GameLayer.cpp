#include "gameScene/GameLayer.h"

#include "game/Belt.h"
#include "game/Hero.h"
#include "game/RunState.h"
#include "game/Spine.h"
#include "gameScene/GameScene.h"

#include <string>

namespace gameScene {

namespace {
constexpr double beltY = 188;  // px, every belt's centre
}

GameLayer::GameLayer(GameScene* scene) : gameScene(scene) {
    game::RunState& run = game::runState();
    run.clearThings();
    run.itemMoveX = 0;
    run.groundMoveX = 0;

    hero = std::make_shared<game::Hero>(this);
    hero->setPosition(450, 190);
    addChild(hero, 4);

    initGround();
    schedule([this] { update(); }, game::deltatime);
    initBelt();
}

void GameLayer::initGround() {
    ground1 = engine::Sprite::create("gameui/ground1.png");
    ground1->setPosition(568, 100);
    addChild(ground1, 2);
    ground2 = engine::Sprite::create("gameui/ground1.png");
    ground2->setPosition(1704, 100);
    addChild(ground2, 2);
}

void GameLayer::initBelt() {
    createBelt(1020, beltY);
    createBelt(1400, beltY);
}

void GameLayer::createBelt(double x, double y) {
    game::RunState& run = game::runState();
    auto belt = std::make_shared<game::Belt>(this, x, y);
    belt->setPosition(x, y);
    addChild(belt, 2);
    run.beltThings.push_back(belt);

    auto spine = std::make_shared<game::Spine>(this, x + 200, y + 30);
    spine->setPosition(x + 200 + game::Spine::drawnOffsetX, y + 30);
    addChild(spine, 2);
    run.spineThings.push_back(spine);
}

void GameLayer::update() {
    game::RunState& run = game::runState();
    if (!run.gameRun) return;

    // The counter goes back to 0, not down by 380: what the last step went past is dropped.
    if (run.itemMoveX >= spawnDistance) {
        run.itemMoveX = 0;
        createBelt(run.nowX + spawnAhead, beltY);
    }

    auto posts = run.postThings;
    for (const auto& post : posts) {
        if (post->getPositionX() - run.nowX < -100) {
            removeChild(*post);
            std::erase(run.postThings, post);
        }
    }

    // The tile further left goes one width ahead of the other.
    if (run.groundMoveX >= groundWidth) {
        run.groundMoveX = 0;
        if (ground1->getPositionX() > ground2->getPositionX()) {
            ground2->setPositionX(ground1->getPositionX() + groundWidth);
        } else {
            ground1->setPositionX(ground2->getPositionX() + groundWidth);
        }
    }
}

void GameLayer::showScore(int score) {
    if (gameScene->scoreLabel) gameScene->scoreLabel->setString(std::to_string(score));
}

void GameLayer::gameOver() {
    gameScene->gameOver();
}

void GameLayer::runnerStepped() {
    gameScene->runnerStepped();
}

}  // namespace gameScene

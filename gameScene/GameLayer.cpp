#include "gameScene/GameLayer.h"

#include "engine/core/Random.h"
#include "game/Ball.h"
#include "game/Belt.h"
#include "game/Hero.h"
#include "game/Item.h"
#include "game/Line.h"
#include "game/RunState.h"
#include "game/Spear.h"
#include "game/Spine.h"
#include "gameScene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace gameScene {

namespace {
constexpr double beltY = 188;           // px, every belt's centre
constexpr double ropeLength = 200;      // px from a pendulum's pivot to its ball
constexpr int64_t maxBallOffset = 170;  // px either side of the pivot where a new ball may hang
constexpr double postY = 570;           // px, a post's centre, whatever its pivot's height
constexpr int hazardLevel = 0;          // items, ropes, posts and spears, behind the ground
constexpr int ballLevel = 2;            // the balls, with the ground, belts and spikes

GameLayer::PairListener& pairListener() {
    static GameLayer::PairListener listener;
    return listener;
}
}  // namespace

void GameLayer::setPairListener(PairListener listener) {
    pairListener() = std::move(listener);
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
    groundBehind = engine::Sprite::create("gameui/ground1.png");
    addChild(groundBehind, 2);
    placeGroundBehind();
}

void GameLayer::placeGroundBehind() {
    const double left = std::min(ground1->getPositionX(), ground2->getPositionX());
    groundBehind->setPosition(left - groundWidth, ground1->getPositionY());
}

void GameLayer::initBelt() {
    createBelt(1020, beltY);
    createBelt(1400, beltY);
}

void GameLayer::createBelt(double x, double y) {
    placeBeltPair(*this, x, y);
}

std::shared_ptr<game::Belt> GameLayer::placeBeltPair(game::RunWorld& layer, double x, double y) {
    game::RunState& run = game::runState();
    auto belt = std::make_shared<game::Belt>(&layer, x, y);
    belt->setPosition(x, y);
    layer.addChild(belt, 2);
    run.beltThings.push_back(belt);

    auto spine = std::make_shared<game::Spine>(&layer, x + 200, y + 30);
    spine->setPosition(x + 200 + game::Spine::drawnOffsetX, y + 30);
    layer.addChild(spine, 2);
    run.spineThings.push_back(spine);
    return belt;
}

void GameLayer::createItem(double x, double y, const std::string& type) {
    auto item = std::make_shared<game::Item>(this, x, y, type);
    item->setPosition(x, y);
    addChild(item, hazardLevel);
    game::runState().itemThings.push_back(item);
}

void GameLayer::createBall(double x, double y) {
    game::RunState& run = game::runState();
    double ballX =
        x + static_cast<double>(engine::Random::uniformInt(-maxBallOffset, maxBallOffset));
    // On the lower half of the circle, deflected by the offset.
    double angle = std::asin(std::abs(ballX - x) / ropeLength) * 180 / std::numbers::pi;
    double ballY = y - ropeLength * std::cos(angle * std::numbers::pi / 180);

    auto ball = std::make_shared<game::Ball>(this, x, y, ropeLength, ballX, ballY, angle);
    ball->setPosition(ballX, ballY);
    addChild(ball, ballLevel);
    run.ballThings.push_back(ball);

    auto line = std::make_shared<game::Line>(this, ball);
    line->setPosition(x, y);
    addChild(line, hazardLevel);
    line->setRotation(game::Line::rotationFor(*ball));
    run.lineThings.push_back(line);

    // Added after its rope, so drawn above it.
    auto post = engine::Sprite::create("gameui/post.png");
    post->setPosition(x, postY);
    addChild(post, hazardLevel);
    run.postThings.push_back(post);
}

void GameLayer::createSpear(double x, double y) {
    auto spear = std::make_shared<game::Spear>(this, x, y);
    spear->setPosition(x, y);
    addChild(spear, hazardLevel);
    game::runState().spearThings.push_back(spear);
}

void GameLayer::update() {
    game::RunState& run = game::runState();
    if (!run.gameRun) return;

    // The counter goes back to 0, not down by 380: what the last step went past is dropped.
    if (run.itemMoveX >= spawnDistance) {
        run.itemMoveX = 0;
        createBelt(run.nowX + spawnAhead, beltY);
        if (pairListener()) pairListener()(*this);
    }

    auto posts = run.postThings;
    for (const auto& post : posts) {
        if (post->getPositionX() - run.nowX < -100) {
            removeChild(*post);
            std::erase(run.postThings, post);
        }
    }

    // The tile further left goes one width ahead of the other. The counter keeps what the
    // last step went past the width: set back to 0 the tiles would fall behind the view by
    // that much at every swap, until bare ground showed at the right edge.
    if (run.groundMoveX >= groundWidth) {
        run.groundMoveX -= groundWidth;
        if (ground1->getPositionX() > ground2->getPositionX()) {
            ground2->setPositionX(ground1->getPositionX() + groundWidth);
        } else {
            ground1->setPositionX(ground2->getPositionX() + groundWidth);
        }
        placeGroundBehind();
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

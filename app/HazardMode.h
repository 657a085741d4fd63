// Ways to meet the reserve hazards, which no rule of the game creates: a demo mode in which
// the world layer adds a few of them now and then, and the script verb
// `spawn KIND X Y [TYPE]` that puts one into the running run.
#pragma once

namespace gameScene {
class GameLayer;
}

namespace app {

// Switches the demo mode on or off; off unless asked for (the game as it is played has none).
// On, it listens to every world layer's new pairs.
void enableHazards(bool on);
bool hazardsEnabled();

// The world layer's hook, right after it has spawned a belt-and-spike pair: in demo mode,
// adds a hazard by the pair now and then, and one pursuer per run.
void hazardsAfterSpawn(gameScene::GameLayer& layer);

// Registers the script verb `spawn KIND X Y [TYPE]`: KIND is item, ball, spear or monster,
// X and Y world px, TYPE the item's type (default "sky"). It acts only while a run scene is
// running; a monster goes on level 3 with its logical position set to (X, Y).
void registerHazardScriptVerbs();

}  // namespace app

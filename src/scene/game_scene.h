// Builds the one game scene from the content: every manager, the world roots, the chunk and
// object pools, the player with its camera, and the interface of every mode. The only place that
// creates objects and wires fields.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/script_manager.h"
#include "persistence/save_system.h"
#include "platform/http.h"
#include "platform/scene.h"
#include "scene/content.h"

// One game: its registry, its save system and the scene built from the content. Hosts (the window,
// the headless runner, the tests, the bots) reach the managers through the registry's entries.
struct GameScene {
  // Declared before the scene, which refers to them to its end.
  Script_manager registry;
  std::unique_ptr<SaveSystem> saves;
  Scene scene;
  Content content;
  // The game's server, or null (offline). After the scene, so it goes first: no answer can
  // arrive for a component that is already gone.
  std::unique_ptr<HttpClient> http;

  // One frame of play of `dt` seconds: every host steps the game this way.
  void Step(float dt);
  // Fixes every generator of the game from one seed: the scene's and the packing shuffle's.
  void Seed(uint64_t seed);
  // Captures the game now and writes it; false, with the reason, when the write failed.
  bool Save(std::string* error = nullptr);
};

// The scene is built and its creation hooks have run; the first frame starts the game. It saves
// through `saves` and reads its text resources from `asset_dir`.
std::unique_ptr<GameScene> BuildGameScene(const Content& content, std::unique_ptr<SaveSystem> saves,
                                          std::filesystem::path asset_dir);

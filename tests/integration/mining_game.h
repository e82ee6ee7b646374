// Helpers for the mining tests: the real game scene built headless in a private data directory,
// and small queries over the ores of the chunks in use.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "combat/player.h"
#include "headless/session.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace mining_test {

// The real scene after its first frame: a new game, mine 0 entered.
class MineGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session_ = Session::Create(SessionOptions{.data_dir = dir_.path(), .seed = seed()}, error);
    ASSERT_TRUE(session_) << error;
  }

  virtual uint64_t seed() const { return 7; }

  // Quits the game and starts it again on the same data directory.
  void RestartSession() {
    session_.reset();
    SetUp();
  }

  Session& session() { return *session_; }
  GameScene& game() { return session_->game(); }
  Scene& scene() { return session_->scene(); }
  Mine_manager& mine() { return *game().registry.mine_m; }
  Player& player() { return *game().registry.player; }

  // Advances game time by whole fixed steps (frames of exactly one step each).
  void Steps(int n) {
    for (int i = 0; i < n; i++) game().Step(Time::kFixedDeltaTime);
  }

  std::vector<Ore*> ActiveOres() {
    std::vector<Ore*> ores;
    for (Ore_Grid* chunk : mine().Spawned_Grid) {
      for (Ore* ore : chunk->Ores) {
        if (ore->gameObject()->activeInHierarchy()) ores.push_back(ore);
      }
    }
    return ores;
  }

  Ore* NearestActiveOre(Vec3 from) {
    Ore* best = nullptr;
    float best_d = 0.f;
    for (Ore* ore : ActiveOres()) {
      Vec3 d = ore->transform().position() - from;
      float dd = d.x * d.x + d.z * d.z;
      if (!best || dd < best_d) best = ore, best_d = dd;
    }
    return best;
  }

  // The stick reading that points the player along the world direction `dir` (on the ground).
  Vec2 StickToward(Vec3 dir) {
    Vec3 local = glm::inverse(player().Camera_trans->rotation()) * Vec3(dir.x, 0.f, dir.z);
    Vec2 v(local.x, local.z);
    return v / glm::length(v);
  }

 private:
  test_support::TempDir dir_;
  std::unique_ptr<Session> session_;
};

}  // namespace mining_test

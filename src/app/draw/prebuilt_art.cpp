#include "app/draw/prebuilt_art.h"

#include <filesystem>

#include "persistence/login.h"
#include "scene/game_scene.h"

namespace {

// A second of frames as the client draws them, so that what pops in is made at every size it
// passes through: the interface, and the world textures of the batches.
void BuildFrames(GameScene& game, FrameBuilder& frame) {
  Scene& scene = game.scene;
  for (int n = 0; n < kPrebuiltFrames; n++) {
    frame.Build(scene, kPrebuiltScreen);
    for (int i = 0; i < frame.world().batchCount(); i++) {
      TextureId id = frame.world().batches()[size_t(i)].texture;
      if (id != kNoTexture) frame.WorldBitmap(scene.textures().Name(id));
    }
    game.Step(1.f / 60.f);
  }
}

}  // namespace

bool MakePrebuiltArt(GameScene& game, FrameBuilder& frame, std::string& error) {
  BuildFrames(game, frame);
  Login& login = *game.registry.login;
  if (!login.offers_entry()) {
    error = "the start screen does not offer Enter";
    return false;
  }
  login.Game_Enter();
  BuildFrames(game, frame);
  return true;
}

uint64_t PrebuiltArtKey(const std::string& font_dir) {
  std::error_code ec;
  uint64_t key = 0x5653505245415254ULL;  // "VSPREART"
  for (const char* face : {"/NanumGothic.ttf", "/NanumGothicBold.ttf"})
    key = key * 1099511628211ULL ^ uint64_t(std::filesystem::file_size(font_dir + face, ec));
  return key;
}

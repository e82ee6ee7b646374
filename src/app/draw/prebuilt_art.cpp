#include "app/draw/prebuilt_art.h"

#include <filesystem>
#include <sstream>

#include "headless/session.h"

namespace {

// A second of frames as the client draws them, so that what pops in is made at every size it
// passes through: the interface, and the world textures of the batches.
void BuildFrames(Session& session, FrameBuilder& frame) {
  Scene& scene = session.scene();
  for (int n = 0; n < kPrebuiltFrames; n++) {
    frame.Build(scene, kPrebuiltScreen);
    for (int i = 0; i < frame.world().batchCount(); i++) {
      TextureId id = frame.world().batches()[size_t(i)].texture;
      if (id != kNoTexture) frame.WorldBitmap(scene.textures().Name(id));
    }
    session.game().Step(1.f / 60.f);
  }
}

}  // namespace

bool MakePrebuiltArt(Session& session, FrameBuilder& frame, std::string& error) {
  BuildFrames(session, frame);
  std::ostringstream out;
  error = session.console().Execute("enter", out);
  if (!error.empty()) return false;
  BuildFrames(session, frame);
  return true;
}

uint64_t PrebuiltArtKey(const std::string& font_dir) {
  std::error_code ec;
  uint64_t key = 0x5653505245415254ULL;  // "VSPREART"
  for (const char* face : {"/NanumGothic.ttf", "/NanumGothicBold.ttf"})
    key = key * 1099511628211ULL ^ uint64_t(std::filesystem::file_size(font_dir + face, ec));
  return key;
}

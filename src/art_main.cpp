// veinstrike-art: makes, when the game is built, the art it can show (app/draw/prebuilt_art.h),
// so that no start of the game paints it.
//
//   veinstrike-art OUTPUT FONT_DIR
#include <cstdio>
#include <string>

#include "app/draw/prebuilt_art.h"
#include "headless/session.h"
#include "platform/storage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: veinstrike-art OUTPUT FONT_DIR\n");
    return 2;
  }
  storage::TempDirectory data;
  std::string error;
  std::unique_ptr<Session> session =
      Session::Create(SessionOptions{.data_dir = data.path(), .seed = 1}, error);
  if (!session) {
    std::fprintf(stderr, "veinstrike-art: %s\n", error.c_str());
    return 1;
  }
  FrameBuilder frame;
  MakePrebuiltArt(session->game(), frame);
  if (!frame.artCache().Save(argv[1], PrebuiltArtKey(argv[2]), &error)) {
    std::fprintf(stderr, "veinstrike-art: cannot write %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}

// veinstrike-art: makes, when the game is built, the art of its first frames
// (app/draw/prebuilt_art.h), so that no start of the game paints or rasterises it.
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
  const std::string fonts = argv[2];
  storage::TempDirectory data;
  std::string error;
  // Offline, on the start screen, as a window's first start is.
  std::unique_ptr<Session> session = Session::Create(
      SessionOptions{.data_dir = data.path(), .seed = 1, .start_screen = true}, error);
  FrameBuilder frame;
  if (!session || !frame.LoadFonts(fonts, error) ||
      !MakePrebuiltArt(session->game(), frame, error) ||
      !frame.artCache().Save(argv[1], PrebuiltArtKey(fonts), &error)) {
    std::fprintf(stderr, "veinstrike-art: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// The art of the game's first frames, made when the game is built (veinstrike-art writes it
// beside the binary) so that no start, not even the first in a new data directory, waits for
// painting or rasterising: the start screen and the mine that its Enter shows, at the window's
// default size (its glyph rasters, its pictures and the mine's world textures). The client reads
// the file under its own art cache, which keeps what later frames make.
#pragma once

#include <cstdint>
#include <string>

#include "app/draw/frame.h"

struct GameScene;

// The window's size the first frames are made at (the client's default), and how many frames
// of each screen (its panels pop in over a fraction of a second).
inline constexpr Vec2 kPrebuiltScreen{540.f, 960.f};
inline constexpr int kPrebuiltFrames = 60;

// Plays and builds the game's start screen, enters the game and plays and builds the mine,
// kPrebuiltFrames frames of 1/60 s each at kPrebuiltScreen, with `frame` (its fonts loaded),
// making their art in its cache. False with the reason when the game would not enter.
bool MakePrebuiltArt(GameScene& game, FrameBuilder& frame, std::string& error);

// The prebuilt file's key: its format and the sizes of the fonts it was made from (a file
// system may give them other times, as the page's does).
uint64_t PrebuiltArtKey(const std::string& font_dir);

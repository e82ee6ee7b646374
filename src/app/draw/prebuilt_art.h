// The art the game can show, generated when the game is built (veinstrike-art writes it beside
// the binary) so that no start, not even the first in a new data directory, waits for painting:
// every world texture the scene registers and every picture it names or can name later (ores,
// drones, grades, boss portraits, the icons of text tags). The client reads the file into its
// art cache before the data directory's own cache, which keeps what is made later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/draw/frame.h"

struct GameScene;

// Paints everything above into the frame's art cache.
void MakePrebuiltArt(GameScene& game, FrameBuilder& frame);

// The prebuilt file's key: its format and the sizes of the fonts it was made from (a file
// system may give them other times, as the page's does).
uint64_t PrebuiltArtKey(const std::string& font_dir);

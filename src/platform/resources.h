// Text resources by name, read from a game's assets directory (<dir>/<name>.txt), and the few
// other asset files the game reads whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace resources {

// The source tree's assets/, or $VEINSTRIKE_ASSETS when set.
std::filesystem::path DefaultAssetDir();

// The text resource `name`, or nothing when it is missing or unreadable.
std::optional<std::string> LoadText(const std::filesystem::path& dir, std::string_view name);
// Any file under the assets directory, by relative path.
std::optional<std::string> LoadFile(const std::filesystem::path& dir,
                                    std::string_view relative_path);

}  // namespace resources

// Text resources by name, read from the assets directory (assets/<name>.txt), and the few other
// asset files the game reads whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace resources {

// Defaults to the source tree's assets/ (or $VEINSTRIKE_ASSETS); the runner may override it.
void SetAssetDir(std::filesystem::path dir);
const std::filesystem::path& AssetDir();

// The text resource `name`, or nothing when it is missing or unreadable.
std::optional<std::string> LoadText(std::string_view name);
// Any file under the assets directory, by relative path.
std::optional<std::string> LoadFile(std::string_view relative_path);

}  // namespace resources

/*
 * Builds paths below an assets directory and reads the files whole through storage.
 */
#include "platform/resources.h"

#include <cstdlib>

#include "platform/storage.h"

namespace resources {

std::filesystem::path DefaultAssetDir() {
  const char* env = std::getenv("VEINSTRIKE_ASSETS");
  // A variable that is set but empty counts as unset.
  return std::filesystem::path(env && *env ? env : VS_ASSET_DIR);
}

std::optional<std::string> LoadText(const std::filesystem::path& dir, std::string_view name) {
  // The extension is appended, so a dotted name such as a.b becomes a.b.txt.
  return storage::ReadFile(dir / (std::string(name) + ".txt"));
}

std::optional<std::string> LoadFile(const std::filesystem::path& dir,
                                    std::string_view relative_path) {
  return storage::ReadFile(dir / std::string(relative_path));
}

}  // namespace resources

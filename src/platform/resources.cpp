#include "platform/resources.h"

#include <cstdlib>

#include "platform/storage.h"

namespace resources {
namespace {
std::filesystem::path& Dir() {
  static std::filesystem::path dir = [] {
    const char* env = std::getenv("VEINSTRIKE_ASSETS");
    return std::filesystem::path(env && *env ? env : VS_ASSET_DIR);
  }();
  return dir;
}
}  // namespace

void SetAssetDir(std::filesystem::path dir) { Dir() = std::move(dir); }
const std::filesystem::path& AssetDir() { return Dir(); }

std::optional<std::string> LoadText(std::string_view name) {
  return storage::ReadFile(Dir() / (std::string(name) + ".txt"));
}

std::optional<std::string> LoadFile(std::string_view relative_path) {
  return storage::ReadFile(Dir() / std::string(relative_path));
}

}  // namespace resources

// The data directory and whole-file storage. Every write replaces its file atomically (a
// temporary file beside it, flushed to disk, then renamed over it), so a crash or a power loss
// mid-write leaves either the old file or the new one, never a torn one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

// $XDG_DATA_HOME/veinstrike, else ~/.local/share/veinstrike.
std::filesystem::path DefaultDataDir();

std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Creates missing parent directories. On failure returns false and says why in `error`.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data,
                     std::string* error = nullptr);

}  // namespace storage

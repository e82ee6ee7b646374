// A fresh directory that is removed with everything in it when its owner goes, so that no test
// or benchmark reads or writes a real save.
#pragma once

#include <filesystem>

#include "platform/storage.h"

namespace test_support {

class TempDir : public storage::TempDirectory {
 public:
  std::filesystem::path saves() const { return path() / "saves"; }
  std::filesystem::path save_file() const { return saves() / "NoSaveFile.json"; }
};

}  // namespace test_support

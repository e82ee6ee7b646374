// Atomic writes in the foreground and on the worker thread.
#include "platform/storage.h"

#include <gtest/gtest.h>

#include "../headless/test_session.h"

namespace {

using test_support::TempDir;

TEST(BackgroundWriteTest, WritesReportOnceAndKeepTheirOrder) {
  TempDir dir;
  const auto file = dir.path() / "a" / "save.json";
  storage::BackgroundWrite w;
  EXPECT_FALSE(w.TakeResult());  // nothing written yet
  w.Start(file, "first");
  w.Start(file, "second");  // waits for the first: the later record always lands last
  w.Wait();
  EXPECT_EQ(storage::ReadFile(file).value_or(""), "second");
  EXPECT_EQ(w.TakeResult(), std::optional<bool>(true));
  EXPECT_FALSE(w.TakeResult());
  EXPECT_FALSE(w.busy());
}

TEST(BackgroundWriteTest, AFailedWriteReportsFalseAndLeavesNoTemporary) {
  TempDir dir;
  test_support::WriteText(dir.path() / "file", "x");
  storage::BackgroundWrite w;
  w.Start(dir.path() / "file" / "save.json", "data");  // a parent that is not a directory
  w.Wait();
  EXPECT_EQ(w.TakeResult(), std::optional<bool>(false));
  EXPECT_EQ(test_support::FilesStartingWith(dir.path(), "file.").size(), 0u);
}

TEST(BackgroundWriteTest, DestructionFinishesTheWriteInFlight) {
  TempDir dir;
  const auto file = dir.path() / "save.json";
  {
    storage::BackgroundWrite w;
    w.Start(file, std::string(1 << 20, 'z'));
  }
  EXPECT_EQ(storage::ReadFile(file).value_or("").size(), size_t(1) << 20);
}

}  // namespace

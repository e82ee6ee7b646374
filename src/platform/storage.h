// The data directory and whole-file storage. Every write replaces its file atomically (a
// temporary file beside it, flushed to disk, then renamed over it), so a crash or a power loss
// mid-write leaves either the old file or the new one, never a torn one.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace storage {

// $XDG_DATA_HOME/veinstrike, else ~/.local/share/veinstrike.
std::filesystem::path DefaultDataDir();

std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Creates missing parent directories. On failure returns false and says why in `error`.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data,
                     std::string* error = nullptr);

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes: for runs that must not touch a real data directory.
class TempDirectory {
 public:
  TempDirectory();  // path() is empty when no directory could be made
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An exclusive hold on a directory while the object lives: an advisory lock on a file in it,
// which the system also releases when the process dies, so a crash never leaves it stuck.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;

  // Creates `dir` if needed and takes its lock. Nothing when another holder has it or the lock
  // cannot be made; `error` then says which (naming the holder's process when known).
  static std::optional<DirectoryLock> Acquire(const std::filesystem::path& dir, std::string& error);

 private:
  explicit DirectoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// One atomic write at a time on a worker thread, so a slow disk (fsync can take tens of
// milliseconds on a phone) never stalls a frame. The thread lives only while a write runs.
class BackgroundWrite {
 public:
  BackgroundWrite() = default;
  ~BackgroundWrite() { Wait(); }  // a write in flight is finished, never dropped
  BackgroundWrite(const BackgroundWrite&) = delete;
  BackgroundWrite& operator=(const BackgroundWrite&) = delete;

  bool busy() const { return worker_.joinable() && !done_.load(std::memory_order_acquire); }
  // Starts writing `data` to `path`; waits first for a write still running.
  void Start(std::filesystem::path path, std::string data);
  // The outcome of the last write once it has finished (true: written), reported once.
  std::optional<bool> TakeResult();
  // Blocks until no write runs; its outcome stays for TakeResult.
  void Wait();

 private:
  std::thread worker_;
  std::atomic<bool> done_{false};
  bool ok_ = false;
  bool has_result_ = false;
};

}  // namespace storage

#include "platform/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace storage {

std::filesystem::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "veinstrike";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "veinstrike";
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error) {
  std::error_code ec;
  std::filesystem::path dir = path.parent_path();
  if (!dir.empty()) {
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
      return false;
    }
  }
  // Unique per write, so a background write and a foreground one never share a temporary.
  static std::atomic<unsigned> serial{0};
  std::string tmp = path.string() + ".tmp" + std::to_string(::getpid()) + "-" +
                    std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot open " + tmp);
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
    bool r = Fail(error, "cannot write " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return r;
  }
  if (::close(fd) != 0) {
    bool r = Fail(error, "cannot close " + tmp);
    ::unlink(tmp.c_str());
    return r;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    bool r = Fail(error, "cannot replace " + path.string());
    ::unlink(tmp.c_str());
    return r;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

TempDirectory::TempDirectory() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "veinstrike-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) path_ = buf.data();
}

TempDirectory::~TempDirectory() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file releases its lock
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::optional<DirectoryLock> DirectoryLock::Acquire(const std::filesystem::path& dir,
                                                    std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return std::nullopt;
  }
  // The lock file is never removed: removing it could let two holders lock two different files.
  std::filesystem::path file = dir / "lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail(&error, "cannot open " + file.string());
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      Fail(&error, "cannot lock " + file.string());
    } else {
      // The holder wrote its process id when it took the lock.
      std::string holder = ReadFile(file).value_or(std::string());
      while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
      error = dir.string() + " is in use by another running copy" +
              (holder.empty() ? std::string() : " (process " + holder + ")");
    }
    ::close(fd);
    return std::nullopt;
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) WriteAll(fd, pid);  // only informative: the lock is what counts
  return DirectoryLock(fd);
}

void BackgroundWrite::Start(std::filesystem::path path, std::string data) {
  Wait();
  has_result_ = false;
  done_.store(false, std::memory_order_relaxed);
  worker_ = std::thread([this, path = std::move(path), data = std::move(data)] {
    ok_ = WriteFileAtomic(path, data);
    done_.store(true, std::memory_order_release);
  });
}

std::optional<bool> BackgroundWrite::TakeResult() {
  if (worker_.joinable()) {
    if (!done_.load(std::memory_order_acquire)) return std::nullopt;
    Wait();
  }
  if (!has_result_) return std::nullopt;
  has_result_ = false;
  return ok_;
}

void BackgroundWrite::Wait() {
  if (!worker_.joinable()) return;
  worker_.join();
  has_result_ = true;
}

}  // namespace storage

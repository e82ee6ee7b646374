#include "platform/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace storage {

#ifdef __EMSCRIPTEN__
namespace {

// flock does nothing in a wasm build, and node has no such lock. Under node the holder instead
// makes a file beside it that names its process and lives while the lock is held; one that names
// a process no longer running is taken over. A page is the only holder of its own storage.
// 0: taken; above 0: the process that holds it; -1: the file cannot be made.
// clang-format off
EM_JS(int, TakeNodeLock, (int fd, const char* path), {
  if (typeof process === 'undefined' || !process.versions || !process.versions.node) return 0;
  var fs = require('fs');
  var file = UTF8ToString(path);
  for (var attempt = 0; attempt < 2; attempt++) {
    try {
      fs.writeFileSync(file, process.pid + '\n', {flag: 'wx'});
      Module['heldLocks'] = Module['heldLocks'] || {};
      Module['heldLocks'][fd] = file;
      return 0;
    } catch (e) {
      if (e.code !== 'EEXIST') return -1;
    }
    var holder = 0;
    try {
      holder = parseInt(fs.readFileSync(file, 'utf8'), 10) || 0;
      if (holder > 0) {
        process.kill(holder, 0);
        return holder;
      }
    } catch (e) {
      if (e.code === 'EPERM' && holder > 0) return holder;  // alive, another user's
    }
    try {
      fs.unlinkSync(file);
    } catch (e) {
    }
  }
  return -1;
});

EM_JS(void, ReleaseNodeLock, (int fd), {
  var held = Module['heldLocks'];
  if (!held || !held[fd]) return;
  try {
    require('fs').unlinkSync(held[fd]);
  } catch (e) {
  }
  delete held[fd];
});

// fsync of the node file system does nothing; the file it names is flushed here instead.
EM_JS(int, NodeFsync, (int fd), {
  var stream = FS.getStream(fd);
  if (!stream || stream.stream_ops || stream.nfd === undefined) return 0;
  try {
    require('fs').fsyncSync(stream.nfd);
    return 0;
  } catch (e) {
    return -1;
  }
});
// clang-format on

int Fsync(int fd) { return NodeFsync(fd); }

}  // namespace
#else
namespace {
int Fsync(int fd) { return ::fsync(fd); }
}  // namespace
#endif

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
  if (!WriteAll(fd, data) || Fsync(fd) != 0) {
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
    Fsync(dfd);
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

namespace {

void Release(int fd) {
  if (fd < 0) return;
#ifdef __EMSCRIPTEN__
  ReleaseNodeLock(fd);
#endif
  ::close(fd);  // closing the file releases its lock
}

}  // namespace

DirectoryLock::~DirectoryLock() { Release(fd_); }

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release(fd_);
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
#ifdef __EMSCRIPTEN__
  const std::filesystem::path held = dir / "lock.pid";
  if (const int holder = TakeNodeLock(fd, held.c_str()); holder != 0) {
    error = holder > 0 ? dir.string() + " is in use by another running copy (process " +
                             std::to_string(holder) + ")"
                       : "cannot lock " + held.string();
    ::close(fd);
    return std::nullopt;
  }
#else
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) WriteAll(fd, pid);  // only informative: the lock is what counts
#endif
  return DirectoryLock(fd);
}

void BackgroundWrite::Start(std::filesystem::path path, std::string data) {
  Wait();
  has_result_ = false;
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: the write runs here and its outcome waits as a worker's.
  ok_ = WriteFileAtomic(path, data);
  has_result_ = true;
  return;
#endif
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

/*
 * Appends one escaped line per request to stderr or to a file that can be swapped while requests
 * are being logged. One mutex guards both the path and the stream, so a writer sees either the old
 * file or the new one, never a closed one. Open does the swap, and Reopen repeats it with the
 * remembered path.
 */
#include "access_log.h"

#include <cerrno>
#include <cstring>

namespace vs_server {

AccessLog::~AccessLog() {
  if (out_ != stderr) std::fclose(out_);
}

bool AccessLog::Open(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  // Stored before the file is opened, so after a failure Reopen tries this same path again.
  path_ = path;
  if (path == "-") return true;
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) {
    error = "cannot open log file " + path + ": " + std::strerror(errno);
    return false;
  }
  // The old file is closed only once the new one is open, so a failed fopen leaves out_ usable.
  if (out_ != stderr) std::fclose(out_);
  out_ = file;
  return true;
}

bool AccessLog::Reopen(std::string& error) {
  std::string path;
  {
    // The lock covers just the copy: Open takes the same mutex, and std::mutex must not be locked
    // twice by one thread.
    std::lock_guard lock(mutex_);
    path = path_;
  }
  return Open(path, error);
}

void AccessLog::Write(std::string_view method, std::string_view path, int status, size_t body_bytes,
                      int64_t micros) {
  // Built before the lock is taken, so threads wait for each other only during the write.
  std::string line = EscapeForLog(method) + " " + EscapeForLog(path) + " " +
                     std::to_string(status) + " " + std::to_string(body_bytes) + " " +
                     std::to_string(micros) + "\n";
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

std::string EscapeForLog(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned matters: a byte such as 0xE9 could be negative as a plain char and index before kHex.
  // A space (0x20) gives 2 and 0, written \x20.
  for (unsigned char c : text) {
    if (c > ' ' && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace vs_server

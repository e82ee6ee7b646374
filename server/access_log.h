// The request log: one line per answer, "METHOD PATH STATUS BODY_BYTES MICROSECONDS". Paths and
// methods come from clients, so every byte outside printable ASCII (and the space and backslash
// that would shift or fake a field) is written as \xHH: a "%0A" in a path cannot start a line.
// Reopen() is what SIGHUP calls after logrotate has moved the file away.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace vs_server {

class AccessLog {
 public:
  AccessLog() = default;
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  // `path` "-" is stderr. False with the reason in `error` when the file cannot be opened.
  bool Open(const std::string& path, std::string& error);
  // Opens the same path again (a new file where logrotate moved the old one); on failure the old
  // file stays in use.
  bool Reopen(std::string& error);
  void Write(std::string_view method, std::string_view path, int status, size_t body_bytes,
             int64_t micros);

 private:
  std::mutex mutex_;
  std::string path_ = "-";
  std::FILE* out_ = stderr;
};

std::string EscapeForLog(std::string_view text);

}  // namespace vs_server

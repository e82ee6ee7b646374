// What the online client keeps beside the save file (the save record's format is fixed, so none
// of it goes into the record): the cloud save version this device last loaded or saved, which a
// cloud save names as the version it replaces, and an account the server refused, kept until a
// later sign-in with it works again. The file is small and rewritten whole when either changes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct Kept_Account {
  std::string My_nickname;
  std::string My_Email;
  std::string My_passward;
  friend bool operator==(const Kept_Account&, const Kept_Account&) = default;
};

struct OnlineState {
  std::optional<long long> cloud_version;
  std::optional<Kept_Account> kept;

  std::string ToText() const;
  // A member that is missing or malformed reads as absent: the file only ever helps.
  static OnlineState FromText(std::string_view text);
  // The file at `path`; nothing known when it is missing or unreadable.
  static OnlineState Read(const std::filesystem::path& path);
  bool Write(const std::filesystem::path& path) const;

  friend bool operator==(const OnlineState&, const OnlineState&) = default;
};

/*
 * Turns the online state into a small JSON text and back, and carries that text to and from disk.
 * Loading runs from Read through FromText, where input that can't be used leaves members absent
 * instead of raising an error. Saving serialises the whole state with ToText and hands it to one
 * atomic write.
 */
#include "persistence/online_state.h"

#include <climits>

#include "platform/json.h"
#include "platform/storage.h"

namespace {

// Larger than any file the game writes by far; a larger one is not read.
constexpr size_t kMaxBytes = 16 * 1024;

// The result points into `j`, so it must not outlive that Json; null covers a missing key, a
// non-string and text over 1024 bytes.
const std::string* Text(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() && it->get_ref<const std::string&>().size() <= 1024
             ? it->get_ptr<const std::string*>()
             : nullptr;
}

}  // namespace

std::string OnlineState::ToText() const {
  OrderedJson j = OrderedJson::object();
  if (cloud_version) j["cloud_version"] = *cloud_version;
  if (kept) {
    j["kept_account"] = {{"My_nickname", kept->My_nickname},
                         {"My_Email", kept->My_Email},
                         {"My_passward", kept->My_passward}};
  }
  return j.dump();
}

OnlineState OnlineState::FromText(std::string_view text) {
  OnlineState s;
  if (text.size() > kMaxBytes) return s;
  // Malformed text gives a discarded value, which the object check turns into an empty state.
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return s;
  auto v = j.find("cloud_version");
  // 9223372036854775808 parses as unsigned and is rejected here before the signed read; -1 passes,
  // then fails the next test.
  bool whole = v != j.end() && v->is_number_integer() &&
               (!v->is_number_unsigned() || v->get<unsigned long long>() <= LLONG_MAX);
  if (whole && v->get<long long>() >= 0) s.cloud_version = v->get<long long>();
  auto k = j.find("kept_account");
  if (k != j.end() && k->is_object()) {
    const std::string* name = Text(*k, "My_nickname");
    const std::string* id = Text(*k, "My_Email");
    const std::string* secret = Text(*k, "My_passward");
    // An empty name is accepted, but without an id and secret the account is dropped whole.
    if (name && id && secret && !id->empty() && !secret->empty())
      s.kept = Kept_Account{*name, *id, *secret};
  }
  return s;
}

OnlineState OnlineState::Read(const std::filesystem::path& path) {
  std::optional<std::string> text = storage::ReadFile(path);
  return text ? FromText(*text) : OnlineState{};
}

bool OnlineState::Write(const std::filesystem::path& path) const {
  return storage::WriteFileAtomic(path, ToText());
}

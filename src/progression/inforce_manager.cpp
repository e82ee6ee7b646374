#include "progression/inforce_manager.h"

#include "core/script_manager.h"

std::string FormatPlaceholder(const std::string& format, int value) {
  std::string out = format;
  size_t at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, std::to_string(value));
  return out;
}

void Inforce_inform::Balance_Reload(int StartValue, int A, int B, int C) {
  Value_balance.assign(size_t(MaxLv) + 1, 0);
  Value_balance[0] = StartValue;
  for (int i = 0; i < MaxLv; i++) Value_balance[i + 1] = A * Value_balance[i] + C + (i + 1) * B;
}

std::string Inforce_inform::ValueStr_return() const {
  std::string now = FormatPlaceholder(Value_str, Value_return());
  if (!is_PhraseAble()) return now;
  return now + " <sprite=0> " + FormatPlaceholder(Value_str, ValueUp_return());
}

void Inforce_manager::Awake() {
  Script_manager::inforce_m = this;
  Balance_reload();
}

void Inforce_manager::Start() { gamemanager = Script_manager::gamemanager; }

void Inforce_manager::Balance_reload() {
  struct Params {
    int start, a, b, c;
  };
  static constexpr std::array<Params, kInforceCount> kParams = {{
      {0, 1, 2, 0},    // Power: n (n + 1)
      {0, 1, 0, 2},    // AtkSpeed: 2n
      {0, 1, 2, 0},    // Gold: n (n + 1)
      {0, 1, 0, 4},    // Cri: 4n
      {150, 1, 3, 3},  // CriDmg: 150 + 3n + 3n(n + 1) / 2
      {0, 1, 0, 3},    // Speed: 3n
  }};
  for (int i = 0; i < kInforceCount; i++) {
    const Params& p = kParams[i];
    inforce_list[i].Balance_Reload(p.start, p.a, p.b, p.c);
  }
  for (size_t i = 0; i < Price_balance.size(); i++) Price_balance[i] = 100 + 50 * int(i);
}

std::string Inforce_manager::PriceStr_return(Inforce_Type type) const {
  const Inforce_inform& s = inforce_list[int(type)];
  return s.is_PhraseAble() ? std::to_string(Price_return(type)) : std::string("Max");
}

#include "drones/drone_manager.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "combat/drone.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "core/number_format.h"
#include "core/script_manager.h"
#include "platform/resources.h"

namespace {

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  text = Trim(text);
  T v{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return false;
  // "inf" and "nan" parse as floats, but an endless attack interval breaks combat, and the save
  // would write it as null and then refuse its own drone table.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(v)) return false;
  }
  out = v;
  return true;
}

}  // namespace

std::vector<Drone_Inform> Drone_manager::EmptyTable() {
  static constexpr std::array<const char*, 3> kTypes = {"Normal", "Cannon", "Laser"};
  std::vector<Drone_Inform> table(3);
  for (int t = 0; t < 3; t++) {
    table[size_t(t)].Type = kTypes[size_t(t)];
    for (int g = 0; g < 5; g++) {
      Degree_List& d = table[size_t(t)].degree_inform[size_t(g)];
      d.Degree = std::to_string(g);
      for (int s = 0; s < 4; s++) d.Drone_inform[size_t(s)].Star = std::to_string(s);
    }
  }
  return table;
}

bool Drone_manager::ParseTable(const std::string& text, std::vector<Drone_Inform>& table) {
  bool ok = true;
  std::string_view rest(text);
  // Editors and spreadsheet exports may put a byte-order mark in front of the first value.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  for (int r = 0; r < 15; r++) {
    if (rest.empty()) return false;
    size_t nl = rest.find('\n');
    std::string_view row = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    std::array<std::string_view, 12> cols{};
    int n = 0;
    while (n < 12) {
      size_t tab = row.find('\t');
      cols[size_t(n++)] = row.substr(0, tab);
      if (tab == std::string_view::npos) break;
      row.remove_prefix(tab + 1);
    }
    Degree_List& grade = table[size_t(r / 5)].degree_inform[size_t(r % 5)];
    for (int s = 0; s < 4; s++) {
      int dmg = 0, boom = 0;
      float cool = 0.f;
      // The power rating divides by the interval, and a drone without one would fire every
      // step: only a positive interval is taken.
      if (3 * s + 2 < n && ParseNumber(cols[size_t(3 * s)], dmg) &&
          ParseNumber(cols[size_t(3 * s + 1)], cool) && cool > 0.f &&
          ParseNumber(cols[size_t(3 * s + 2)], boom)) {
        grade.Drone_inform[size_t(s)].reload(dmg, cool, boom);
      } else {
        ok = false;
      }
    }
  }
  return ok;
}

void Drone_manager::Awake() {
  Registry(*this).drone_m = this;
  if (Drone_s.size() != 3) Drone_s = EmptyTable();
  // The table ships with the game; a damaged copy leaves the affected drones at zero values.
  ParseTable(resources::LoadText(Registry(*this).asset_dir, "Drone").value_or(std::string()),
             Drone_s);
}

void Drone_manager::Start() {
  gamemanager = Registry(*this).gamemanager;
  Drone_reload();
}

BigNumber Drone_manager::Damage_return(const Item_inform& i) const {
  return BigNumber(DamageValue_return(i)) * Registry(*this).gamemanager->Player_Power /
         BigNumber(100);
}

int Drone_manager::Selected_Gasu_return() const {
  int n = 0;
  for (const Item_inform& item : Selected_Item) n += item.type != Drone_type::Null;
  return n;
}

BigNumber Drone_manager::Power_return() const {
  BigNumber sum(0);
  for (int i = 0; i < kSlots && i < int(Selected_Item.size()); i++) {
    const Drone* d = drone_list[size_t(i)];
    if (Selected_Item[size_t(i)].type == Drone_type::Null || !d) continue;
    BigNumber expected =
        d->Cri_Dmg * BigNumber(d->Cri_Per) + d->Damage * BigNumber(1.f - d->Cri_Per);
    sum += expected * BigNumber(d->Boom_range) / BigNumber(d->Max_Attack_cool);
  }
  return sum;
}

void Drone_manager::Drone_reload() {
  for (int i = 0; i < kSlots; i++) {
    Drone* d = drone_list[size_t(i)];
    if (!d) continue;
    const Item_inform item =
        i < int(Selected_Item.size()) ? Selected_Item[size_t(i)] : Item_inform{};
    if (item.type == Drone_type::Null) {
      d->gameObject()->SetActive(false);
      continue;
    }
    d->gameObject()->SetActive(true);
    d->Balance_Reload(item.Degree, item.Star, item.type, Damage_return(item),
                      AttackCool_return(item), BoomRange_return(item));
  }
  Registry(*this).player->Drone_trans_reload();
}

std::string Drone_manager::FormatFloat(float v) { return ::FormatFloat(v); }

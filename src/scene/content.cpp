#include "scene/content.h"

#include "platform/json.h"
#include "platform/resources.h"

namespace {

BigNumber Amount(const Json& j, const char* what) {
  std::optional<BigNumber> v = BigNumber::Parse(j.get<std::string>());
  if (!v) throw std::runtime_error(std::string("bad amount for ") + what + ": " + j.dump());
  return *v;
}

template <size_t N, class T, class F>
void FillArray(const Json& j, const char* what, std::array<T, N>& out, F&& each) {
  if (!j.is_array() || j.size() != N) {
    throw std::runtime_error(std::string(what) + " needs " + std::to_string(N) + " entries");
  }
  for (size_t i = 0; i < N; i++) out[i] = each(j[i]);
}

Content Parse(const Json& j) {
  Content c;
  const Json& layers = j.at("layers");
  c.layers = {layers.at("ground"), layers.at("player"), layers.at("ore"), layers.at("bullet"),
              layers.at("effect")};
  const Json& pools = j.at("pools");
  static constexpr const char* kPoolNames[] = {"Bullet",   "Bullet_FX", "Dust_FX", "Drone_Bullet",
                                               "Drone_FX", "Alert",     "SFX"};
  for (size_t i = 0; i < c.pools.size(); i++) c.pools[i] = pools.at(kPoolNames[i]).get<int>();
  c.chunk_pool = j.at("chunk_pool");
  c.bullet_speed = j.at("bullet_speed");
  c.attack_length = j.at("attack_length");
  c.player_radius = j.at("player_radius");

  for (const Json& o : j.at("ores")) {
    c.ores.push_back(
        {o.at("name"), Amount(o.at("health"), "ore health"), Amount(o.at("gold"), "ore gold")});
  }
  if (c.ores.size() < 5) throw std::runtime_error("at least 5 ore kinds are needed");
  const Json& field = j.at("field");
  c.percent = field.at("percent").get<std::vector<float>>();
  if (c.percent.size() < 5) throw std::runtime_error("field.percent needs 5 entries");
  for (const Json& v : field.at("variants")) {
    c.variants.push_back(v.at("seeds").get<std::vector<int>>());
    if (c.variants.back().size() < 5) throw std::runtime_error("a variant needs 5 seeds");
  }
  if (c.variants.empty()) throw std::runtime_error("at least one field variant is needed");
  c.start_clearing_radius = field.at("start_clearing_radius");
  c.mine0_requirement = Amount(j.at("mine0_requirement"), "mine 0 requirement");

  for (const Json& w : j.at("weapons")) {
    c.weapons.push_back({w.at("name"), w.at("attack_cool"), w.at("boom_range")});
  }
  if (c.weapons.empty()) throw std::runtime_error("at least one weapon is needed");
  const Json& ng = j.at("new_game");
  c.new_game_weapon_levels = ng.at("weapon_levels").get<std::vector<int>>();
  c.new_game_selected_weapon = ng.at("selected_weapon");
  if (c.new_game_selected_weapon < 0 || c.new_game_selected_weapon >= int(c.weapons.size())) {
    throw std::runtime_error("new_game.selected_weapon is not a weapon");
  }

  FillArray(j.at("upgrades"), "upgrades", c.upgrades, [](const Json& u) {
    return UpgradeKind{u.at("name"), u.at("max_lv")};
  });
  if (c.upgrades[1].max_lv > 500) throw std::runtime_error("upgrade 1 max_lv exceeds 500");
  FillArray(j.at("inforce"), "inforce", c.inforce, [](const Json& u) {
    return InforceKind{u.at("name"), u.at("max_lv"), u.at("value_str")};
  });
  c.inforce_price_count = j.at("inforce_price_count");
  for (const InforceKind& k : c.inforce) {
    if (k.max_lv >= c.inforce_price_count) {
      throw std::runtime_error("inforce_price_count must exceed every max_lv");
    }
  }
  FillArray(j.at("slot_prices"), "slot_prices", c.slot_prices,
            [](const Json& p) { return p.get<int>(); });
  FillArray(j.at("tickets"), "tickets", c.tickets, [](const Json& t) {
    return TicketKind{t.at("max"), t.at("cool_max")};
  });
  c.bonus_cool_max = j.at("bonus_cool_max");
  c.sfx_volume = j.at("sfx_volume");
  return c;
}

}  // namespace

std::optional<Content> ParseContent(const std::string& json_text, std::string& error) {
  try {
    return Parse(Json::parse(json_text));
  } catch (const std::exception& e) {
    error = std::string("content: ") + e.what();
    return std::nullopt;
  }
}

std::optional<Content> LoadContent(const std::filesystem::path& asset_dir, std::string& error) {
  std::optional<std::string> text = resources::LoadFile(asset_dir, "content.json");
  if (!text) {
    error = "content: cannot read " + (asset_dir / "content.json").string();
    return std::nullopt;
  }
  return ParseContent(*text, error);
}

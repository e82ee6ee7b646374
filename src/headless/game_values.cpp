/*
 * Serves the console's get command: it turns named pieces of live game state into text. The
 * GameValues constructor fills one table that maps a name to a small function, with an Add method
 * for each area of the game, and Get looks a name up and runs its function, so a value is read at
 * the moment it is asked for. The functions hold references and pointers to the scene and its
 * managers, so a GameValues must not outlive the GameScene it was built from. Names prints the
 * table's keys with numbered families folded into ranges. Positions of ore do not fit a fixed
 * name, so Get passes them straight to OreAt.
 */
#include "headless/game_values.h"

#include <sstream>

#include "combat/bullet.h"
#include "combat/drone.h"
#include "combat/player.h"
#include "core/gamemanager.h"
#include "drones/drone_manager.h"
#include "headless/show.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_grid.h"
#include "modes/infinite_manager.h"
#include "modes/level_select.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "persistence/login.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "progression/inforce_manager.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "rewards/reward_manager.h"
#include "ui/modes.h"
#include "ui/sfx_manager.h"
#include "world/mine_manager.h"
#include "world/ore.h"

namespace headless {

namespace {

// Gives the exact value first and then, in brackets, the text that Gamemanager::BigNumber_change
// makes of it, so one line serves both comparison and reading.
std::string Show(const BigNumber& v) {
  return Exact(v) + " (" + Gamemanager::BigNumber_change(v) + ")";
}

std::string Show(float v) { return Decimal(v); }

std::string Show(Vec3 v) { return Show(v.x) + " " + Show(v.y) + " " + Show(v.z); }

std::string Show(Color c) {
  return "rgba " + Show(c.r) + " " + Show(c.g) + " " + Show(c.b) + " " + Show(c.a);
}

// Counts over every spawned chunk. The test is activeInHierarchy, so an ore that is itself
// switched on still counts as nothing while its chunk is switched off.
int ActiveOres(const Mine_manager& mine) {
  int n = 0;
  for (const Ore_Grid* chunk : mine.Spawned_Grid) {
    // The bool adds as 0 or 1, so a chunk of five ores with two inactive adds 3.
    for (const Ore* ore : chunk->Ores) n += ore->gameObject()->activeInHierarchy();
  }
  return n;
}

// Entries as "COUNT" and then one indented line each.
std::string List(const std::vector<std::string>& lines) {
  // An empty list gives just "0", so a reader can take the count from the start of the text in
  // each case.
  std::string s = std::to_string(lines.size());
  for (const std::string& l : lines) s += "\n  " + l;
  return s;
}

// Every active component of kind T under the interface, with its object.
template <class T, class F>
void ForEachShown(Scene& scene, F&& f) {
  // The walk covers the whole scene's object list, which is why shots and impacts are found
  // through it as well as widgets. Inactive objects are dropped, and an object is passed on at
  // most once for a given T.
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy()) continue;
    if (const T* c = o->GetComponent<T>()) f(*o, *c);
  }
}

}  // namespace

// Describes the first ore found at a ground position, or returns "none" when the probe touches
// nothing that carries an ore component. Get calls this for "ore X Z".
std::string OreAt(GameScene& g, float x, float z) {
  // The array starts uninitialised, so only the first n entries, those the query reports as found,
  // may be read below.
  Collider* hits[4];
  // A thin probe on the ground: ore blocks stand on it, nothing else of the ore layer does.
  int n = g.scene.physics().OverlapSphere(Vec3(x, 0.25f, z), 0.01f, hits,
                                          LayerBit(g.content.layers.ore));
  // Generic because Ore and Infinite_Ore are handled alike: both offer Ore_num, Health_now and
  // Health_max. Both also take their name from the mine manager's Ore_name, so Ore_num must be a
  // valid index there for either type.
  auto describe = [&g](const auto& ore) {
    const std::string& name = g.registry.mine_m->Ore_name[size_t(ore.Ore_num)];
    return "kind " + std::to_string(ore.Ore_num) + " (" + name + ") health " +
           Show(ore.Health_now) + " of " + Show(ore.Health_max);
  };
  for (int i = 0; i < n; i++) {
    // The mine's ores, or the Infinite corridor's.
    if (const Ore* ore = hits[i]->gameObject()->GetComponent<Ore>()) return describe(*ore);
    // Tried only after Ore has failed for this collider; a collider with neither component is
    // passed over and the next one is examined.
    if (const auto* ore = hits[i]->gameObject()->GetComponent<Infinite_Ore>())
      return describe(*ore);
  }
  return "none";
}

// Builds the whole table once. Names and family sizes are fixed here, while the values behind them
// are read again on each call.
GameValues::GameValues(GameScene& g) : g_(g) {
  Gamemanager& gm = *g.registry.gamemanager;
  // This assignment replaces the whole table, so it has to come before the loops and the Add calls
  // below; placed after them it would drop their entries.
  getters_ = {
      {"gold", [&gm] { return Show(gm.Gold); }},
      {"accum_gold", [&gm] { return Show(gm.Accum_Gold); }},
      {"all_gold", [&gm] { return Show(gm.ALL_Accum_Gold); }},
      {"ruby", [&gm] { return Show(gm.Ruby); }},
      {"all_ruby", [&gm] { return Show(gm.ALL_Accum_Ruby); }},
      {"dia", [&gm] { return std::to_string(gm.Dia); }},
      {"power", [&gm] { return Show(gm.Power); }},
      {"mode", [&gm] { return std::string(GameModeName(gm.gameMode)); }},
      {"is_gaming", [&gm] { return std::string(gm.is_gaming ? "true" : "false"); }},
      {"stage", [&g] { return std::to_string(g.registry.mine_m->Stage_num); }},
      {"active_ores", [&g] { return std::to_string(ActiveOres(*g.registry.mine_m)); }},
      {"chunks", [&g] { return std::to_string(g.registry.mine_m->Spawned_Grid.size()); }},
      {"save_writes", [&g] { return std::to_string(g.saves->writes()); }},
  };
  // The index is captured by value, since the loop variable is gone by the time a getter runs. The
  // managers are reached through g at each call, so a level raised later shows at once.
  for (int i = 0; i < 3; i++) {
    getters_["upgrade." + std::to_string(i)] = [&g, i] {
      return std::to_string(g.registry.upgrade_m->Upgrade_list[size_t(i)].Lv);
    };
  }
  // The number of weapons is taken once, here, so the names match the list as it stands at
  // construction, and the index stays valid only while the list is no shorter than that.
  for (int i = 0; i < int(g.registry.weapon_m->weapons.size()); i++) {
    getters_["weapon." + std::to_string(i)] = [&g, i] {
      return std::to_string(g.registry.weapon_m->weapons[size_t(i)].Lv);
    };
  }
  for (int i = 0; i < kInforceCount; i++) {
    getters_["inforce." + std::to_string(i)] = [&g, i] {
      return std::to_string(g.registry.inforce_m->inforce_list[size_t(i)].Lv);
    };
  }
  for (int i = 0; i < int(g.registry.mine_m->Ore_Accum.size()); i++) {
    getters_["ore." + std::to_string(i)] = [&g, i] {
      return std::to_string(g.registry.mine_m->Ore_Accum[size_t(i)]);
    };
  }
  // Each of these adds keys of its own with no overlap, so their order among themselves does not
  // matter.
  AddPlayerValues();
  AddInterfaceValues();
  AddCombatDroneValues();
  AddShotValues();
  AddDroneCollectionValues();
  AddRewardValues();
  AddInfiniteValues();
  AddGoldBoxValues();
  AddBossValues();
  AddOnlineValues();
}

// The account and the server as the player sees them; the secret and the token never appear.
void GameValues::AddOnlineValues() {
  Login& l = *g_.registry.login;
  // Indexed by the numeric value of the login mode, 0 giving "Enter" and 3 giving "Login". The
  // labels must therefore stay in the order of that enumeration, with one for each of its values.
  static constexpr const char* kStates[] = {"Enter", "Error", "Loading", "Login"};
  getters_["login.state"] = [&l] { return std::string(kStates[int(l.mode())]); };
  getters_["login.name"] = [&l] { return l.My_nickname; };
  getters_["login.player"] = [&l] { return l.My_Email; };
  getters_["login.online"] = [&l] { return std::string(l.online() ? "yes" : "no"); };
  getters_["login.last"] = [&l] { return l.last().empty() ? std::string("none") : l.last(); };
  // Scores arrive as an int code, not as the amount itself: Uncry turns the code into the number,
  // and BigNumber_change then writes it as text.
  auto score = [](int code) { return Gamemanager::BigNumber_change(Gamemanager::Uncry(code)); };
  getters_["rank.count"] = [&l] { return std::to_string(l.Rank_inform_Global.Rank.size()); };
  getters_["rank.rows"] = [&l, score] {
    const Rank_inform& r = l.Rank_inform_Global;
    std::vector<std::string> rows;
    // Rank, Nickname and Score are parallel lists joined by position. The loop is bounded by Rank
    // alone, so the other two must be at least as long.
    for (size_t i = 0; i < r.Rank.size(); i++) {
      rows.push_back(std::to_string(r.Rank[i]) + " " + r.Nickname[i] + " " + score(r.Score[i]));
    }
    return List(rows);
  };
  getters_["rank.mine"] = [&l, score] {
    return std::to_string(l.myInform.Rank) + " " + score(l.myInform.Score);
  };
  // Presence is tested apart from the value, so a version of 0 prints as "0" and only a missing
  // one prints as "unknown".
  getters_["cloud.version"] = [&l] {
    return l.cloud_version() ? std::to_string(*l.cloud_version()) : std::string("unknown");
  };
  auto or_none = [](const std::string& s) { return s.empty() ? std::string("none") : s; };
  getters_["login.message"] = [&l, or_none] { return or_none(l.message()); };
  getters_["login.kept"] = [&l] {
    return l.kept_account() ? l.kept_account()->My_Email : std::string("none");
  };
  getters_["login.ask"] = [&l] {
    const Login_Question& q = l.question();
    if (q.text.empty()) return std::string("none");
    std::string line = q.text;
    // Choices are numbered from 1 for the reader: a question with the choices Yes and No ends in "
    // [1 Yes] [2 No]".
    for (size_t i = 0; i < q.choices.size(); i++)
      line += " [" + std::to_string(i + 1) + " " + q.choices[i] + "]";
    return line;
  };
  getters_["transfer.code"] = [&l, or_none] { return or_none(l.transfer_code()); };
  // Depends on the code, not on the time: without a transfer code the remaining time has no
  // meaning, so "none" is printed whatever it holds.
  getters_["transfer.expires"] = [&l] {
    return l.transfer_code().empty() ? std::string("none")
                                     : std::to_string(l.transfer_expires_in());
  };
  getters_["transfer.entry"] = [&l, or_none] {
    return or_none(Login::TransferCodeText(l.transfer_entry()));
  };
}

void GameValues::AddBossValues() {
  Monster_manager& m = *g_.registry.monster_m;
  // The boss pointer is tested on each read because it may be null. Health is printed as exact
  // digits only, without the bracketed form the other amounts carry.
  getters_["boss.health"] = [&m] {
    return m.Boss_monster
               ? Exact(m.Boss_monster->Health_now) + " / " + Exact(m.Boss_monster->Health_max)
               : std::string("none");
  };
  getters_["boss.minions"] = [&m] { return std::to_string(m.Spawned_monster.size()); };
  getters_["boss.time"] = [&m] { return Show(m.TimeLimit_now); };
  getters_["boss.gold"] = [&m] { return Show(m.Accum_Gold); };
  getters_["boss.max_clear"] = [&m] { return std::to_string(m.Max_Clear_Lv); };
  getters_["boss.stage"] = [&m] { return std::to_string(m.Stage_num); };
  // The stage the panel shows and the one the picker has selected.
  getters_["boss.see"] = [&m] { return std::to_string(m.See_num); };
  // Differs from boss.see in its source: this number belongs to the picker, which may be absent,
  // while boss.see is the manager's own.
  getters_["boss.selected"] = [&m] {
    return m.level_select ? std::to_string(m.level_select->See_num) : std::string("none");
  };
  getters_["boss.scroll"] = [&m] {
    return m.level_select ? Show(m.level_select->Scroll_value) : std::string("none");
  };
  getters_["boss.reward"] = [&m] { return std::to_string(m.RewardDia); };
  getters_["boss.bonus"] = [&m] {
    // The offer counts only if the button is really visible, with its parents active too. The
    // label text follows in either case, so "none" can be followed by the text last set.
    bool offered = m.Bonus_obj && m.Bonus_obj->activeInHierarchy();
    return std::string(offered ? "offered " : "none ") +
           (m.Bonus_Dia_txt ? "\"" + m.Bonus_Dia_txt->text + "\"" : std::string());
  };
}

void GameValues::AddGoldBoxValues() {
  GoldBox_manager& m = *g_.registry.goldbox_m;
  getters_["goldbox.time"] = [&m] { return Show(m.TimeLimit_now); };
  getters_["goldbox.time_text"] = [&m] {
    return "\"" + (m.TimeLimit_txt ? m.TimeLimit_txt->text : std::string()) + "\"";
  };
  getters_["goldbox.gold"] = [&m] { return Show(m.AccumGold); };
  // Gold of a box by size (1, 2, 3) before the multipliers, as fixed at the last entry.
  getters_["goldbox.box_gold"] = [&m] {
    return Exact(m.Gold_balance[0]) + " " + Exact(m.Gold_balance[1]) + " " +
           Exact(m.Gold_balance[2]);
  };
  getters_["goldbox.cells"] = [&m] { return std::to_string(m.Spawned_Grid.size()); };
  getters_["goldbox.boxes"] = [&m] {
    int n = 0;
    for (const GoldBox_Grid* cell : m.Spawned_Grid) {
      for (const GoldBox_Grid::Box_inform& pool : cell->Box_list) {
        // Tests activeSelf, so the box's own switch decides and a box still counts while a parent
        // object is inactive. A pooled box that is switched off adds 0.
        for (const GoldBox* box : pool.Spawned_list) n += box->gameObject()->activeSelf();
      }
    }
    return std::to_string(n);
  };
  getters_["goldbox.bonus"] = [&m] {
    bool offered = m.BonusBtn_obj && m.BonusBtn_obj->activeInHierarchy();
    return std::string(offered ? "offered " : "none ") +
           (m.BonusGold_txt ? "\"" + m.BonusGold_txt->text + "\"" : std::string());
  };
}

void GameValues::AddPlayerValues() {
  GameScene& g = g_;
  Player& p = *g.registry.player;
  // Only x and z are printed, the two axes of the ground and the same pair that "get ore X Z"
  // takes; height is left out.
  getters_["player_pos"] = [&p] {
    Vec3 at = p.transform().position();
    return Show(at.x) + " " + Show(at.z);
  };
  getters_["shots"] = [&p] { return std::to_string(p.shotsFired()); };
  getters_["damage"] = [&p] { return Show(p.Damage); };
  getters_["attack_cool"] = [&p] { return Show(p.Max_Attack_cool); };
  getters_["selected_weapon"] = [&g] { return std::to_string(g.registry.weapon_m->Selected_num); };
  // Degrees on the ground, 0 along +z and growing clockwise seen from above, as the headings of
  // the world.
  getters_["facing"] = [&p] { return Show(math::HeadingOf(p.Skin_trans->forward())); };
  getters_["spread"] = [&p] { return Show(p.Accuracy); };
  // The first camera in the scene is looked up once and its pointer kept by the getter. When no
  // object has one, the last assignment in the loop leaves null, and the getter then prints the
  // rig alone.
  Camera* camera = nullptr;
  for (const auto& o : g.scene.objects()) {
    if ((camera = o->GetComponent<Camera>())) break;
  }
  getters_["camera"] = [&p, camera] {
    return "rig " + Show(p.Camera_trans->position()) +
           (camera ? " eye " + Show(camera->transform().position()) : std::string());
  };
}

void GameValues::AddDroneCollectionValues() {
  Drone_manager& d = *g_.registry.drone_m;
  // drone_count.TYPE.GRADE.STAR: owned and not in a slot.
  for (int i = 0; i < Drone_manager::kKinds; i++) {
    // The item is rebuilt from its running number and copied into the getter. Its type goes into
    // the name as a number, so type 2, grade 4, star 3 becomes "drone_count.2.4.3".
    const Item_inform item = Drone_manager::Item_at(i);
    getters_["drone_count." + std::to_string(int(item.type)) + "." + std::to_string(item.Degree) +
             "." + std::to_string(item.Star)] = [&d, item] {
      return std::to_string(d.Drone_Gasu_return(item));
    };
  }
  // Adds two independent values per slot: what it holds, where the type Null stands for empty, and
  // whether it is unlocked. An unlocked slot can thus read "empty".
  for (int k = 0; k < Drone_manager::kSlots; k++) {
    getters_["slot." + std::to_string(k)] = [&d, k] {
      const Item_inform& item = d.Selected_Item[size_t(k)];
      if (item.type == Drone_type::Null) return std::string("empty");
      return std::string(drone_kinds::TypeLabel(item.type)) + " grade " +
             std::to_string(item.Degree) + " star " + std::to_string(item.Star);
    };
    getters_["slot_unlocked." + std::to_string(k)] = [&d, k] {
      return std::string(d.Slot_Unlock[size_t(k)] ? "true" : "false");
    };
  }
  getters_["drone_power"] = [&d] { return Show(d.Power_return()); };
  Gamemanager& gm = *g_.registry.gamemanager;
  getters_["player_power"] = [&gm] { return Show(gm.Player_Power); };
}

void GameValues::AddInterfaceValues() {
  Scene& scene = g_.scene;
  getters_["fills"] = [&scene] {
    std::vector<std::string> lines;
    ForEachShown<FillBar>(scene, [&](const GameObject& o, const FillBar& f) {
      lines.push_back(o.Path() + " " + Show(f.fill()));
    });
    return List(lines);
  };
  // Every button the player can press now, so tools outside the game can find each on screen.
  getters_["buttons"] = [&scene] {
    std::vector<std::string> lines;
    ForEachShown<Button>(scene, [&](const GameObject& o, const Button& b) {
      // Being visible is not enough: a button that is shown but not interactable is left out.
      if (b.interactable) lines.push_back(o.Path());
    });
    return List(lines);
  };
  getters_["prices"] = [&scene] {
    std::vector<std::string> lines;
    ForEachShown<TextLabel>(scene, [&](const GameObject& o, const TextLabel& t) {
      // Labels are picked by their object's name, which must be exactly "Price"; renaming such an
      // object removes it from this list. The colour is printed too, so a change of tint can be
      // seen from the console.
      if (o.name == "Price") lines.push_back(o.Path() + " \"" + t.text + "\" " + Show(t.color));
    });
    return List(lines);
  };
  Gamemanager& gm = *g_.registry.gamemanager;
  getters_["floating"] = [&gm] {
    std::vector<std::string> lines;
    // Both systems are fetched at each call and either may be null. The kind is told by comparing
    // pointers, not by anything stored in the entry.
    for (const FloatingText* system : {gm.text_system, gm.gold_system}) {
      if (!system) continue;
      const char* kind = system == gm.text_system ? "damage" : "gold";
      for (const FloatingText::Entry& e : system->entries()) {
        if (!e.live) continue;
        // Appending text.data() copies up to the terminating zero, so the rest of the buffer never
        // reaches the output.
        lines.push_back(std::string(kind) + " \"" + e.text.data() + "\" at " + Show(e.position) +
                        " age " + Show(e.age));
      }
    }
    return List(lines);
  };
  // Captures this because the answer depends on the object's own marker. The getter is bound to
  // this very GameValues, and a copy of the object would still move the marker of the first.
  getters_["sounds"] = [this] { return SoundsSinceLastCall(); };
}

void GameValues::AddCombatDroneValues() {
  const std::array<Drone*, Drone_manager::kSlots>& drones = g_.registry.drone_m->drone_list;
  // A drone's values as last loaded, while its slot holds a drone.
  auto each = [&](const char* name, std::string (*show)(const Drone&)) {
    for (int k = 0; k < Drone_manager::kSlots; k++) {
      const Drone* d = drones[size_t(k)];
      // Copies d and show, since the stored getter outlives this method and its locals. The drone
      // pointer is the one found at construction; only its active state and its values are read
      // afresh.
      getters_["drone." + std::to_string(k) + "." + name] = [d, show] {
        if (!d) return std::string("no drone in this scene");
        return d->gameObject()->activeSelf() ? show(*d) : std::string("inactive (empty slot)");
      };
    }
  };
  each("type", [](const Drone& d) {
    return std::string(drone_kinds::TypeLabel(d.type)) + " grade " + std::to_string(d.Drone_Degree);
  });
  each("damage", [](const Drone& d) { return Show(d.Damage); });
  each("cri_damage", [](const Drone& d) { return Show(d.Cri_Dmg); });
  each("cool", [](const Drone& d) { return Show(d.Max_Attack_cool); });
  each("boom", [](const Drone& d) { return Show(d.Boom_range); });
  each("ray", [](const Drone& d) {
    const Drone::TargetRay& ray = d.lastRay();
    if (!ray.found) return std::string("no target");
    return "angle " + Show(ray.angle) + " hit " + Show(ray.point);
  });
  // The beam of a laser drone as last drawn: its particles along its length, in its own units.
  each("beam", [](const Drone& d) {
    if (d.type != Drone_type::Laser || !d.laser) return std::string("no beam");
    std::vector<std::string> lines;
    // The cap keeps the index below kMaxParticles whatever particleCount says.
    const int stored = std::min(d.laser->particleCount, Beam::kMaxParticles);
    for (int i = 0; i < stored; i++) lines.push_back(Show(d.laser->particlesPositions[size_t(i)]));
    return List(lines);
  });
  // Captures a copy of the array of pointers, because the getters keep this lambda after the
  // method has returned. The member pointer chooses which counter is summed.
  auto total = [drones](int (Drone::*count)() const) {
    int n = 0;
    // A missing drone adds 0 and an inactive one still counts, so counters of 3 and 4 beside a
    // null entry give 7.
    for (const Drone* d : drones) n += d ? (d->*count)() : 0;
    return std::to_string(n);
  };
  getters_["drone_shots"] = [total] { return total(&Drone::shotsFired); };
  getters_["drone_beams"] = [total] { return total(&Drone::beamsFired); };
}

void GameValues::AddShotValues() {
  Scene& scene = g_.scene;
  // The latest blast of any shot or beam: its radius, where, and every collider it reached.
  getters_["blast"] = [&scene] {
    const Blast* last = nullptr;
    const std::array<Collider*, 100>* hits = nullptr;
    // A negative time marks a component that has had no blast. The comparison is strict, so of two
    // blasts at the same time the one met first is kept. Both pointers are set together, which is
    // why testing last alone is enough further down.
    auto consider = [&](const Blast& b, const std::array<Collider*, 100>& h) {
      if (b.time >= 0.0 && (!last || b.time > last->time)) {
        last = &b;
        hits = &h;
      }
    };
    // Walks the objects directly instead of through ForEachShown, so a shot that has already been
    // switched off after its blast is still considered.
    for (const auto& o : scene.objects()) {
      if (const Shot* s = o->GetComponent<Shot>()) consider(s->lastBlast(), s->hitColliders);
      if (const Drone_Laser* l = o->GetComponent<Drone_Laser>())
        consider(l->lastBlast(), l->hitColliders);
    }
    if (!last) return std::string("none yet");
    std::vector<std::string> lines;
    // Only the first count entries of the collider array are read, and they must come from the
    // same component as the blast itself.
    for (int i = 0; i < last->count; i++) {
      const GameObject& o = *(*hits)[size_t(i)]->gameObject();
      lines.push_back(o.tag + " at " + Show(o.transform().position()));
    }
    return "radius " + Show(last->radius) + " at " + Show(last->at) + ", reached " + List(lines);
  };
  // Every shot in flight and impact showing, with the skin it draws.
  getters_["skins"] = [&scene] {
    std::vector<std::string> lines;
    ForEachShown<Shot>(scene, [&](const GameObject& o, const Shot& s) {
      lines.push_back(o.Path() + " skin " + std::to_string(s.Weapon_num));
    });
    ForEachShown<Bullet_FX>(scene, [&](const GameObject& o, const Bullet_FX& fx) {
      lines.push_back(o.Path() + " skin " + std::to_string(fx.Skin_num));
    });
    return List(lines);
  };
}

void GameValues::AddRewardValues() {
  Reward_manager& r = *g_.registry.reward_m;
  getters_["bonus"] = [&r] { return Show(r.Bonus_value); };
  getters_["bonus_shown"] = [&r] {
    return std::string(r.Bonus_panel_obj && r.Bonus_panel_obj->activeInHierarchy() ? "true"
                                                                                   : "false");
  };
  // Mine-mode seconds toward the next offer.
  getters_["bonus_timer"] = [&r] {
    return Show(r.Bonus_Cool_now) + " of " + Show(r.Bonus_Cool_max);
  };
  getters_["buffs"] = [&r] {
    // The "x3" is fixed text, not read from a multiplier, so it has to be kept in step by hand
    // with the factor the game applies.
    return std::string("gold x3 ") + (r.is_GoldBuff ? "on" : "off") + ", power x3 " +
           (r.is_PowerBuff ? "on" : "off");
  };
  const Script_manager& game = g_.registry;
  // A mode whose manager is null yields a null ticket here, and the loop then registers neither of
  // its two names, so asking for them reports an unknown value.
  const std::pair<const char*, Ticket*> counters[] = {
      {"infinite", game.inf_m ? game.inf_m->ticket : nullptr},
      {"goldbox", game.goldbox_m ? game.goldbox_m->ticket : nullptr},
      {"boss", game.monster_m ? game.monster_m->ticket : nullptr}};
  for (const auto& [name, ticket] : counters) {
    if (!ticket) continue;
    // A plain variable for the getters to capture, as a structured binding cannot be captured by a
    // lambda before C++20.
    const Ticket* t = ticket;
    getters_[std::string("ticket.") + name] = [t] { return t->Count_text(); };
    // The countdown lives only on screen: a full counter keeps the text it showed last.
    getters_[std::string("ticket_cool.") + name] = [t] {
      return t->Cool_txt ? "\"" + t->Cool_txt->text + "\"" : std::string("no countdown on screen");
    };
  }
}

void GameValues::AddInfiniteValues() {
  Infinite_manager& inf = *g_.registry.inf_m;
  getters_["inf_time"] = [&inf] { return Show(inf.TimeLimit_now); };
  getters_["inf_score"] = [&inf] { return std::to_string(inf.Score_now); };
  getters_["inf_gold"] = [&inf] { return Show(inf.AccumGold); };
  getters_["inf_best"] = [&inf] { return std::to_string(inf.MaxScore); };
  getters_["inf_dia"] = [&inf] { return std::to_string(inf.Accum_Dia); };
  getters_["inf_player_column"] = [&inf] { return std::to_string(inf.PlayerGrid()); };
  // Each column in play: its number, its ore kind and the ores left standing.
  getters_["inf_columns"] = [&inf] {
    std::vector<std::string> lines;
    for (const Infinite_Grid* column : inf.Spawned_Grid) {
      // The kind is taken from the last ore still standing, so one number describes the column
      // only while its ores share a kind. With none standing a dash is printed: "column 7 kind -
      // ores 0".
      int standing = 0, kind = -1;
      for (const Infinite_Ore* ore : column->Ores) {
        if (!ore->gameObject()->activeSelf()) continue;
        standing++;
        kind = ore->Ore_num;
      }
      lines.push_back("column " + std::to_string(column->Grid_Num) + " kind " +
                      (standing ? std::to_string(kind) : std::string("-")) + " ores " +
                      std::to_string(standing));
    }
    return List(lines);
  };
  getters_["inf_cleared"] = [&inf] {
    std::string s;
    for (int g : inf.DontSpawn_Grid) s += (s.empty() ? "" : " ") + std::to_string(g);
    return s.empty() ? std::string("none") : s;
  };
}

// Lists the sounds played since the previous call and moves the marker on, so reading the value
// changes it: a second call straight after the first finds nothing new.
std::string GameValues::SoundsSinceLastCall() {
  // The cast gives null for any other audio device, and then the answer is a sentence rather than
  // a list.
  auto* recording = dynamic_cast<RecordingAudio*>(&g_.scene.audio());
  if (!recording) return "not recorded by this sound device";
  std::vector<RecordingAudio::Event> recent = recording->Recent();
  // Limits the new plays to what the recording still holds. With 120 plays in total, 100 seen and
  // 64 kept, fresh is 20 and the loop starts at index 44. With 200 new plays and 64 kept, it is
  // 64, and the older ones are not reported.
  int fresh = std::min(recording->totalPlays() - sounds_seen_, int(recent.size()));
  sounds_seen_ = recording->totalPlays();
  std::vector<std::string> lines;
  for (size_t i = recent.size() - size_t(fresh); i < recent.size(); i++) {
    lines.push_back(std::string(sound_bank::ClipName(recent[i].clip)) + " volume " +
                    Show(recent[i].volume) + " frame " + std::to_string(recent[i].frame));
  }
  return List(lines);
}

namespace {

// An indexed name split into its pattern and its numbers: "drone.2.damage" gives "drone.#.damage"
// and {2}; "drone_count.2.4.3" gives "drone_count.#.#.#" and {2, 4, 3}.
std::pair<std::string, std::vector<int>> SplitIndex(const std::string& name) {
  std::string pattern;
  std::vector<int> index;
  // The bound includes name.size() so that an empty part after a trailing dot is kept. After the
  // last part, at becomes size + 1 and the loop ends.
  for (size_t at = 0; at <= name.size();) {
    size_t dot = std::min(name.find('.', at), name.size());
    std::string part = name.substr(at, dot - at);
    // The empty test is needed because searching an empty part also returns npos, which would pass
    // it off as a number and make stoi throw.
    bool number = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    if (number) index.push_back(std::stoi(part));
    // The dot is put before every part but the first, the only one that starts at 0.
    pattern += (at ? "." : "") + (number ? std::string("#") : part);
    at = dot + 1;
  }
  return {pattern, index};
}

// The pattern with its numbers put back.
std::string Unsplit(const std::string& pattern, const std::vector<int>& index) {
  // Numbers are used up from left to right, one for each '#'. A '#' left over once they run out is
  // copied as it stands.
  std::string s;
  size_t n = 0;
  for (char c : pattern)
    s += c == '#' && n < index.size() ? std::to_string(index[n++]) : std::string(1, c);
  return s;
}

}  // namespace

// Plain names are written as they are met and the folded families follow after the loop, sorted by
// pattern.
std::string GameValues::Names() const {
  // Indexed families (ore.0 .. ore.34, drone.0.damage .. drone.4.damage, drone_count.0.0.0 ..
  // drone_count.2.4.3) come as one line each.
  std::string out;
  // pattern: lowest and highest index
  std::map<std::string, std::pair<std::vector<int>, std::vector<int>>> families;
  for (const auto& entry : getters_) {
    auto [pattern, index] = SplitIndex(entry.first);
    if (index.empty()) {
      out += entry.first + "\n";
      continue;
    }
    auto [it, fresh] = families.try_emplace(pattern, index, index);
    // The vectors compare number by number from the left, so {0, 1, 3} comes before {0, 2, 0}.
    // Being numbers, 2 comes before 10, where comparing the names as text would put "ore.10" ahead
    // of "ore.2".
    it->second = {std::min(it->second.first, index), std::max(it->second.second, index)};
  }
  for (const auto& [pattern, range] : families) {
    // A family with a single member prints that same name on both sides of the dots.
    out += Unsplit(pattern, range.first) + " .. " + Unsplit(pattern, range.second) + "\n";
  }
  // Added by hand, because this form is handled in Get and has no entry in the table.
  return out + "ore X Z\n";
}

// The answer goes to out, while the returned string carries only a usage or error message and is
// empty on success.
std::string GameValues::Get(Console::Args args, std::ostream& out) {
  // Has to come before the check for a single argument, which would otherwise reject this form
  // with the usage text.
  if (args.size() == 3 && args[0] == "ore") {
    float x, z;
    if (!console_args::ParseFloat(args[1], x) || !console_args::ParseFloat(args[2], z))
      return "bad position '" + args[1] + " " + args[2] + "'";
    out << "ore " << args[1] << " " << args[2] << " = " << OreAt(g_, x, z) << "\n";
    return {};
  }
  if (args.size() != 1) return "usage: get NAME | get ore X Z | get names";
  // Tested before the lookup, so "names" is reserved: a table entry of that name could not be
  // reached.
  if (args[0] == "names") {
    out << Names();
    return {};
  }
  auto it = getters_.find(args[0]);
  if (it == getters_.end()) return "unknown value '" + args[0] + "'; get names lists them";
  out << args[0] << " = " << it->second() << "\n";
  return {};
}

}  // namespace headless

/*
 * Turns the parsed content into a playable scene and steps, seeds and saves it afterwards.
 * BuildGameScene stores the content and saves, points the scene at the registry, then runs the
 * build steps on a shared Builder: managers first, then the world, pools and each mode's
 * interface. The managers' tables are filled from the content during that first step, and Startup,
 * the last object created, applies the save over them. From then on the host drives the game
 * through Step, which hands over server answers before running the frame.
 */
#include "scene/game_scene.h"

#include "combat/player.h"
#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "drones/drone_manager.h"
#include "drones/shop_manager.h"
#include "modes/goldbox_manager.h"
#include "modes/infinite_manager.h"
#include "modes/monster_manager.h"
#include "modes/ticket.h"
#include "persistence/login.h"
#include "persistence/save_system.h"
#include "progression/inforce_manager.h"
#include "progression/rebirth.h"
#include "progression/upgrade_manager.h"
#include "progression/weapon_manager.h"
#include "rewards/reward_manager.h"
#include "scene/builder.h"
#include "ui/sfx_manager.h"
#include "ui/sound_bank.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

namespace scene_build {

namespace {

// Starts the game once every manager has started: the start screen shows its loading state, the
// save is applied, and the start screen signs in (or registers) and then offers Enter.
class Startup : public Component {
 public:
  // The order matters: the loading view goes up first, the save is then applied to the managers,
  // the views are redrawn from it, and only after that does the sign-in begin.
  void Start() {
    Script_manager& game = Registry(*this);
    game.ui_m->SetUIMode(GameMode::Login);
    game.login->LoginPaenl_reload(LoginMode::Loading);
    LoadData::LoadAtStart(game);
    // Reinforcement cards, drone cards, slot views and the boss stage panel were drawn before the
    // saved levels, counts, slots and record arrived.
    LoadData::RefreshViews(game);
    game.login->Backend_Start();
  }
};

// The ticket becomes a child object of its owner and starts full, with Ticket_now equal to the
// maximum. The caller must store the returned component's address in its manager's ticket field.
Ticket& MakeTicket(Builder& b, GameObject& owner, const TicketKind& kind) {
  auto& t = b.s.CreateObject("Ticket", &owner).AddComponent<Ticket>();
  t.Ticket_max = kind.max;
  t.Ticket_now = kind.max;
  t.Ticket_cool_max = kind.cool_max;
  return t;
}

// The per-kind lists run in parallel, so index k means the same ore in all of them. Several lists
// are appended to, so this must run once on a fresh manager: a second call would double them.
void SetupMine(Builder& b, Mine_manager& mine) {
  const Content& c = b.c;
  for (const std::vector<int>& seeds : c.variants)
    mine.Map_Seeds.push_back(Map_Seed{seeds, {}, false});
  mine.Percent = c.percent;
  for (int k = 0; k < int(c.ores.size()); k++) {
    mine.Ore_name.push_back(c.ores[size_t(k)].name);
    mine.Ore_sprites.push_back("ore:" + std::to_string(k));
    mine.Health_Balance.push_back(c.ores[size_t(k)].health);
    mine.Gold_Balance.push_back(c.ores[size_t(k)].gold);
  }
  mine.Ore_Accum.assign(c.ores.size(), 0);
  mine.OreAccumBonus_Get.assign(c.ores.size(), false);
  // One entry per mine, and integer division drops an incomplete group of three: 9 ore kinds give
  // (9 - 5) / 3 + 1 = 2 mines, and fewer than 5 give none. That empty case is why the next step
  // checks before writing entry 0; the other requirements start at zero.
  mine.Mine_name.assign(size_t(c.mineCount()), std::string());
  mine.Mine_Balance.assign(size_t(c.mineCount()), BigNumber(0));
  if (!mine.Mine_Balance.empty()) mine.Mine_Balance[0] = c.mine0_requirement;
}

// Needs the upgrade, reinforcement, weapon, drone and shop entries of the registry to be set
// already, since it writes through them.
void SetupProgression(Builder& b) {
  const Content& c = b.c;
  for (int i = 0; i < 3; i++) {
    b.g.upgrade_m->Upgrade_list[size_t(i)].Name = c.upgrades[size_t(i)].name;
    b.g.upgrade_m->Upgrade_list[size_t(i)].Max_lv = c.upgrades[size_t(i)].max_lv;
  }
  // The content holds exactly six reinforcement entries, so kInforceCount must not exceed 6.
  for (int i = 0; i < kInforceCount; i++) {
    Inforce_inform& s = b.g.inforce_m->inforce_list[size_t(i)];
    s.Inforce_Name = c.inforce[size_t(i)].name;
    s.MaxLv = c.inforce[size_t(i)].max_lv;
    s.Value_str = c.inforce[size_t(i)].value_str;
  }
  b.g.inforce_m->Price_balance.assign(size_t(c.inforce_price_count), 0);
  for (size_t i = 0; i < c.weapons.size(); i++) {
    // Weapons past the end of the new-game level list start at level 0: three weapons with the
    // list {1} start at 1, 0 and 0.
    int lv = i < c.new_game_weapon_levels.size() ? c.new_game_weapon_levels[i] : 0;
    b.g.weapon_m->weapons.push_back({lv, c.weapons[i].attack_cool, c.weapons[i].boom_range});
    b.g.weapon_m->Weapon_sprite.push_back("weapon:" + std::to_string(i));
  }
  b.g.weapon_m->Selected_num = c.new_game_selected_weapon;

  Drone_manager& d = *b.g.drone_m;
  d.Drone_s = Drone_manager::EmptyTable();
  d.Selected_Item.assign(Drone_manager::kSlots, Item_inform{});
  d.Slot_Unlock.assign(Drone_manager::kSlots, false);
  d.Slot_Unlock[0] = true;  // the first slot is open from the start
  for (int i = 0; i < drone_kinds::kPictureCount; i++)
    d.Drone_sprites.push_back("drone:" + std::to_string(i));
  for (int i = 0; i < drone_kinds::kGradeCount; i++)
    d.Degree_sprites.push_back("degree:" + std::to_string(i));
  d.Slot_Price = c.drone_shop.slot_prices;

  Shop_manager& shop = *b.g.shop_m;
  shop.Draw_Price = c.drone_shop.draw_prices;
  // Indexes follow the content's order, 0 for Normal and 1 for Epic, the same as Draw_Price above.
  for (int i = 0; i < Shop_manager::kLevels; i++) {
    shop.Percent_inform[size_t(i)] = {c.drone_shop.levels[size_t(i)].name,
                                      c.drone_shop.levels[size_t(i)].percent};
  }
}

}  // namespace

void BuildManagers(Builder& b) {
  // The builder wires managers before their creation hooks run, so it fills the registry's
  // entries as it makes them; each manager's Awake stores the same pointer again.
  b.managers = &b.s.CreateObject("Managers");
  b.g.gamemanager = &b.Manager("Game").AddComponent<Gamemanager>();
  b.g.polling_m = &b.Manager("Pool").AddComponent<Polling_manager>();
  b.g.ui_m = &b.Manager("Interface").AddComponent<UI_manager>();
  b.g.sfx = &b.Manager("Sound").AddComponent<SFX_manager>();
  b.g.reward_m = &b.Manager("Reward").AddComponent<Reward_manager>();
  b.g.upgrade_m = &b.Manager("Upgrade").AddComponent<Upgrade_manager>();
  b.g.inforce_m = &b.Manager("Inforce").AddComponent<Inforce_manager>();
  b.g.weapon_m = &b.Manager("Weapon").AddComponent<Weapon_manager>();
  b.g.drone_m = &b.Manager("Drone").AddComponent<Drone_manager>();
  b.g.shop_m = &b.Manager("Shop").AddComponent<Shop_manager>();
  b.g.mine_m = &b.Manager("Mine").AddComponent<Mine_manager>();
  b.g.rebirth = &b.Manager("Rebirth").AddComponent<Rebirth>();
  b.g.login = &b.Manager("Login").AddComponent<Login>();
  b.g.ticket_m = &b.Manager("Tickets").AddComponent<Ticket_manager>();
  GameObject& inf = b.Manager("Infinite");
  b.g.inf_m = &inf.AddComponent<Infinite_manager>();
  // Ticket settings are taken by position: 0 for Infinite, 1 for GoldBox, 2 for Boss. Reordering
  // them in the content would swap the modes' limits and cooldowns.
  b.g.inf_m->ticket = &MakeTicket(b, inf, b.c.tickets[0]);
  GameObject& goldbox = b.Manager("GoldBox");
  b.g.goldbox_m = &goldbox.AddComponent<GoldBox_manager>();
  b.g.goldbox_m->ticket = &MakeTicket(b, goldbox, b.c.tickets[1]);
  GameObject& boss = b.Manager("Boss");
  b.g.monster_m = &boss.AddComponent<Monster_manager>();
  b.g.monster_m->ticket = &MakeTicket(b, boss, b.c.tickets[2]);

  SFX_manager& sfx = *b.g.sfx;
  sfx.SFX_Volume = b.c.sfx_volume;
  sfx.Main_BGM = sound_bank::kMainBgm;
  sfx.Contents_BGM = sound_bank::kContentsBgm;
  sfx.Login_BGM = sound_bank::kLoginBgm;
  GameObject& music = b.s.CreateObject("Music", sfx.gameObject());
  sfx.BGM_Source = &music.AddComponent<AudioSource>();
  // The login track is the first clip because Startup opens the game in Login mode.
  sfx.BGM_Source->clip = sfx.Login_BGM;
  sfx.BGM_Source->loop = true;
  sfx.BGM_Source->volume = 0.45f;

  b.g.reward_m->Bonus_Cool_max = b.c.bonus_cool_max;
  // Both setups come after all the managers exist, because they reach them through the registry
  // entries filled above.
  SetupMine(b, *b.g.mine_m);
  SetupProgression(b);
}

}  // namespace scene_build

// The registry keeps a plain pointer to the save system, which the GameScene owns, and the scene
// keeps one to the registry. The GameScene therefore lives on the heap and is handed out by
// unique_ptr, so those addresses hold when ownership moves.
std::unique_ptr<GameScene> BuildGameScene(const Content& content, std::unique_ptr<SaveSystem> saves,
                                          std::filesystem::path asset_dir) {
  using namespace scene_build;
  auto game = std::make_unique<GameScene>();
  game->content = content;
  game->saves = std::move(saves);
  game->registry.saves = game->saves.get();
  game->registry.asset_dir = std::move(asset_dir);
  game->scene.SetContext(&game->registry);
  Builder b(*game);
  BuildManagers(b);
  BuildWorld(b);
  BuildPools(b);
  BuildInterface(b);
  BuildRewardsUi(b);
  BuildInfinite(b);
  BuildGoldBox(b);
  BuildBoss(b);
  b.s.CreateObject("Startup", b.managers).AddComponent<Startup>();
  // Comes after all wiring, so that the creation hooks find their fields filled in.
  b.s.FinishBuild();
  return game;
}

// The registry's pointer is refreshed on each call, so a client set or dropped between frames is
// picked up. A null client means offline play, and the frame runs without a delivery.
void GameScene::Step(float dt) {
  // The host may set up its server up to the first frame.
  registry.http = http.get();
  // Answers run on the loop, before the frame that may act on them.
  if (http) http->Deliver();
  scene.Frame(dt);
}

// XOR with a nonzero constant always changes the value, so the two generators never receive equal
// seeds, while the same input still repeats both streams.
void GameScene::Seed(uint64_t seed) {
  scene.random().Seed(seed);
  // A stream of its own: the same seed must not give the shuffle the scene's draws.
  registry.shuffle_random.Seed(seed ^ 0x5f3759df9e3779b9ull);
}

bool GameScene::Save(std::string* error) { return SaveGame(registry, error); }

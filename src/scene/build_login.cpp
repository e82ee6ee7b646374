// The account's interface: the start screen with its four panels, the ranking popup with its
// pages of rows and the player's own row, the HUD's ranking and settings buttons with the name
// label, the cloud and transfer buttons of the settings popup, the transfer panel with its keypad,
// and the question asked before anything replaces the progress.
#include <cmath>

#include "persistence/login.h"
#include "scene/builder.h"
#include "ui/account_views.h"
#include "ui/motion.h"
#include "ui/popups.h"
#include "ui/ranking_view.h"
#include "ui/sfx_manager.h"
#include "ui/ui_manager.h"

namespace scene_build {

using namespace ui_kit;

namespace {

// Split into pages by whole division: 50 rows at 10 a page give 5 pages. Keep the first a multiple
// of the second, since a count of 55 would still build 5 pages and 50 rows.
constexpr int kRankRows = 50;
constexpr int kRowsPerPage = 10;
// The distance from one row's top to the next. A row is built 10 shorter, 88 high, which leaves
// the gap between neighbours, and ten pitches make the list 980 high.
constexpr float kRowPitch = 98.f;
const Color kRowOther{0.17f, 0.2f, 0.27f, 1.f};
const Color kRowOwn{0.46f, 0.34f, 0.1f, 1.f};  // the player's own name, warm and easy to find

// Both lookups are dereferenced at once, so the manager object named "Login" and its component
// have to exist before any of the interface is built.
Login& LoginOf(Builder& b) { return *b.managers->Find("Login")->GetComponent<Login>(); }

// Buttons in this file are made through here so that they get the click sound component along with
// the look. The returned Button lets a caller reach the game object and hang an icon or a label on
// it.
Button& SoundButton(Builder& b, GameObject& parent, const char* name, const Box& box, Color color,
                    std::string_view text, float size, std::function<void()> on_click) {
  Button& btn = MakeButton(b.s, parent, name, box, color, text, size, std::move(on_click));
  btn.gameObject()->AddComponent<SFX_BtnScript>();
  return btn;
}

// The backdrop of the start screen: the mine's dark floor with ore tiles drifting past, the
// panels' pattern over it, and a few large ores beating slowly.
void StartBackground(Builder& b, GameObject& screen) {
  GameObject& floor = Fill(b.s, screen, "Background");
  floor.AddComponent<Image>().color = Color(0.05f, 0.05f, 0.08f, 1.f);
  GameObject& ores = Fill(b.s, floor, "Ores");
  auto& tiles = ores.AddComponent<RawImage>();
  tiles.texture = "ore:2";
  tiles.color = Color(1.f, 1.f, 1.f, 0.16f);
  // The rectangle counts tiles, not pixels: 1080 / 180 is 6 across and 1920 / 180 is about 10.67
  // down, which keeps each tile a 180 unit square on a 1080 by 1920 screen. Change both divisors
  // together or the ore stretches.
  tiles.uvRect = Rect{0.f, 0.f, 1080.f / 180.f, 1920.f / 180.f};
  auto& scroll = ores.AddComponent<Background_Scroll>();
  scroll.img = &tiles;
  scroll._x = 0.02f;
  scroll._y = -0.08f;
  ScrollingPattern(b.s, floor, Vec2(1080.f, 1920.f), 0.f, Color(1.f, 1.f, 1.f, 0.05f));
  struct Nugget {
    int kind;
    Vec2 at;
    float size;
  };
  // Positions run from the screen's top left corner, so x grows to the right and y is negative
  // going down: the first entry is centred 150 in and 330 below the top. The first number selects
  // the "ore:" picture.
  static constexpr Nugget kNuggets[] = {
      {9, {150.f, -330.f}, 170.f}, {5, {930.f, -260.f}, 140.f},  {12, {120.f, -1050.f}, 120.f},
      {7, {960.f, -990.f}, 160.f}, {3, {200.f, -1720.f}, 150.f}, {14, {890.f, -1660.f}, 130.f}};
  int n = 0;
  for (const Nugget& k : kNuggets) {
    Image& ore = Icon(b.s, floor, "Ore" + std::to_string(n),
                      Box{Vec2(0.f, 1.f), k.at, Vec2(k.size)}, "ore:" + std::to_string(k.kind));
    ore.color = Color(1.f, 1.f, 1.f, 0.55f);
    ore.raycastTarget = false;
    // This has to run before the next statement, which fetches the Bounce it puts on the ore. The
    // start times go from 0 to 5 * 0.37 = 1.85, inside the 2.4 beat, so no two of the six ores
    // share a phase.
    Beat(*ore.gameObject(), 1.08f, 2.4f);
    // Out of step with one another, so the field breathes rather than pulses.
    ore.gameObject()->GetComponent<Bounce>()->time = 0.37f * float(n++);
  }
}

void StartTitle(Builder& b, GameObject& screen) {
  // The node hangs by its top edge 170 below the top of the screen, and its children measure from
  // that edge: the emblem at -170 is centred 340 below the screen's top. Moving this box moves
  // emblem, name and subtitle together.
  GameObject& title =
      Node(b.s, screen, "Title",
           Box{Vec2(0.5f, 1.f), Vec2(0.f, -170.f), Vec2(1000.f, 620.f), Vec2(0.5f, 1.f)});
  Image& emblem =
      Icon(b.s, title, "Emblem", Box{Vec2(0.5f, 1.f), Vec2(0.f, -170.f), Vec2(300.f)}, "emblem");
  emblem.raycastTarget = false;
  Beat(*emblem.gameObject(), 1.05f, 2.f);
  TextLabel& name =
      Caption(b, title, "Name", Box{Vec2(0.5f, 1.f), Vec2(0.f, -410.f), Vec2(1000.f, 150.f)},
              "VEINSTRIKE", 132.f, palette::kGold);
  name.outline = Color(0.35f, 0.18f, 0.f, 1.f);
  Caption(b, title, "Subtitle", Box{Vec2(0.5f, 1.f), Vec2(0.f, -530.f), Vec2(900.f, 80.f)},
          "광맥 사냥꾼", 62.f, palette::kText);
}

// The shared shell of the start screen's panels. They all sit at the same spot, centred at 34% of
// the screen's height, so two active ones would overlap. Each is therefore returned hidden, and
// the caller decides which one to show.
GameObject& StartPanel(Builder& b, GameObject& screen, const char* name, float height) {
  GameObject& o = Panel(b.s, screen, name, Box{Vec2(0.5f, 0.34f), Vec2(0.f), Vec2(880.f, height)},
                        palette::kPanel, 36.f);
  o.AddComponent<BounceStart>();
  ScrollingPattern(b.s, o, Vec2(880.f, height), 36.f);
  o.SetActive(false);
  return o;
}

GameObject& EnterPanel(Builder& b, GameObject& screen, Login& login) {
  GameObject& o = StartPanel(b, screen, "Enter", 620.f);
  auto& who = o.AddComponent<Nickname_View>();
  who.txt = &Caption(b, o, "Name", Box{Vec2(0.5f, 1.f), Vec2(0.f, -80.f), Vec2(820.f, 70.f)}, "",
                     50.f, palette::kGold);
  // The click handler outlives this function, so it keeps its own copy of a pointer to the Login
  // component, which must live as long as the button does. The other builders here capture their
  // targets in the same way.
  Login* l = &login;
  Button& start = SoundButton(b, o, "Start", Box{Vec2(0.5f), Vec2(0.f, -10.f), Vec2(560.f, 200.f)},
                              palette::kButtonGreen, "시작", 88.f, [l] { l->Game_Enter(); });
  // The label beats, not the button: the button's scale is its press squash.
  Beat(*start.gameObject()->Find("Label"), 1.07f, 1.2f);
  login.Offline_txt =
      &Label(b.s, o, "Offline", Box{Vec2(0.5f, 0.f), Vec2(0.f, 80.f), Vec2(820.f, 110.f)}, "", 38.f,
             palette::kTextDim);
  login.Offline_txt->lines = 2;  // what became of the account takes two
  return o;
}

// The two buttons share one line: 400 wide and centred at -212 and 212, they leave 24 between them
// and 28 to either edge of the 880 wide panel.
GameObject& ErrorPanel(Builder& b, GameObject& screen, Login& login) {
  GameObject& o = StartPanel(b, screen, "Error", 620.f);
  Caption(b, o, "Title", Box{Vec2(0.5f, 1.f), Vec2(0.f, -100.f), Vec2(820.f, 90.f)}, "서버 오류",
          66.f, palette::kButtonRed);
  login.Error_txt =
      &Label(b.s, o, "Message", Box{Vec2(0.5f, 1.f), Vec2(0.f, -240.f), Vec2(820.f, 170.f)},
             "계정에 접속하지 못했습니다", 42.f, palette::kTextDim);
  login.Error_txt->lines = 3;
  Login* l = &login;
  // With an account kept from a save there is nothing to register: try its sign-in again.
  SoundButton(b, o, "Retry", Box{Vec2(0.5f, 0.f), Vec2(-212.f, 130.f), Vec2(400.f, 140.f)},
              palette::kButtonBlue, "다시 시도", 46.f, [l] {
                // The address is tested at the moment of the click, not while building, so a save
                // read after the scene was made still counts. Empty means no account is known yet
                // and a guest is registered; otherwise the known guest signs in.
                if (l->My_Email.empty())
                  l->Backend_Register_Guest();
                else
                  l->Backend_Login_Guest();
              });
  // Runs the same Game_Enter as the Start button of the Enter panel, so a failed sign-in does not
  // keep the player out of the game.
  SoundButton(b, o, "Offline", Box{Vec2(0.5f, 0.f), Vec2(212.f, 130.f), Vec2(400.f, 140.f)},
              palette::kButtonGrey, "오프라인으로 시작", 42.f, [l] { l->Game_Enter(); });
  return o;
}

// A ring of dots, each beating a little after the one before: the wave runs round the ring.
GameObject& LoadingPanel(Builder& b, GameObject& screen) {
  GameObject& o = StartPanel(b, screen, "Loading", 420.f);
  GameObject& spinner =
      Node(b.s, o, "Spinner", Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f), Vec2(200.f)});
  constexpr int kDots = 8;
  constexpr float kPeriod = 0.8f;
  for (int i = 0; i < kDots; i++) {
    // Dot 0 is at the top and the minus sign runs the ring clockwise in steps of 45 degrees: dot 2
    // gets 90 - 90 = 0 degrees and lands on the right, at (70, 0).
    float a = (90.f - 360.f * float(i) / float(kDots)) * math::kDeg2Rad;
    Image& dot = Icon(b.s, spinner, "Dot" + std::to_string(i),
                      Box{Vec2(0.5f), Vec2(std::cos(a), std::sin(a)) * 70.f, Vec2(30.f)}, "circle");
    dot.color = palette::kGold;
    dot.raycastTarget = false;
    Beat(*dot.gameObject(), 1.7f, kPeriod);
    // Dot 0 starts at a full period, 0.8, dot 1 at 0.7 and dot 7 at 0.1, so each is 0.1 s behind
    // its predecessor and the wave closes on itself without a jump. Beat has to come first, as it
    // adds the Bounce read here.
    dot.gameObject()->GetComponent<Bounce>()->time = kPeriod * float(kDots - i) / float(kDots);
  }
  Caption(b, o, "Text", Box{Vec2(0.5f, 0.f), Vec2(0.f, 100.f), Vec2(820.f, 80.f)}, "불러오는 중...",
          54.f, palette::kText);
  return o;
}

// The account panel: no flow asks for it, so it shows the account and nothing else.
GameObject& AccountPanel(Builder& b, GameObject& screen) {
  GameObject& o = StartPanel(b, screen, "Login", 420.f);
  Caption(b, o, "Title", Box{Vec2(0.5f, 1.f), Vec2(0.f, -90.f), Vec2(820.f, 80.f)}, "계정", 60.f,
          palette::kGold);
  Icon(b.s, o, "Icon", Box{Vec2(0.5f), Vec2(0.f, -10.f), Vec2(110.f)}, "emblem").raycastTarget =
      false;
  auto& who = o.AddComponent<Nickname_View>();
  who.txt =
      &Label(b.s, o, "Name", Box{Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(820.f, 70.f)}, "", 48.f);
  return o;
}

void BuildStartScreen(Builder& b, Login& login) {
  GameObject& screen = *b.screens[size_t(GameMode::Login)];
  // The backdrop is built first because later siblings are drawn over earlier ones: title and
  // panels have to come after it to be seen.
  StartBackground(b, screen);
  StartTitle(b, screen);
  // Login receives the four panels as pointers, which are its handles for switching between them.
  // All four are still hidden at this point; the loading one is turned on once the set is
  // complete.
  login.Enter_obj = &EnterPanel(b, screen, login);
  login.Error_obj = &ErrorPanel(b, screen, login);
  login.Loading_obj = &LoadingPanel(b, screen);
  login.Login_obj = &AccountPanel(b, screen);
  // The screen opens loading: the save is read and the sign-in runs before anything is offered.
  login.Loading_obj->SetActive(true);
}

// One ranking row: its background, the medals of places 1 to 3 and the badge with the place for
// the rest, the name and the score.
Rank_Bar& RankRow(Builder& b, GameObject& parent, const std::string& name, const Box& box) {
  GameObject& o = Panel(b.s, parent, name, box, kRowOther, 20.f);
  Image& back = *o.GetComponent<Image>();
  back.raycastTarget = false;
  auto& bar = o.AddComponent<Rank_Bar>();
  bar.Panel_img = &back;
  // The order matters: the first colour is for other players' rows and the second for the player's
  // own. The background image handed over just above is what they apply to.
  bar.colors = {kRowOther, kRowOwn};
  float h = box.size.y;
  // One square shared by the three medals and the badge, sized from the row: 78 in an 88 high list
  // row, 100 in the 110 high own row. They lie on top of one another, so a filled row should show
  // one of the four.
  Box place{Vec2(0.f, 0.5f), Vec2(70.f, 0.f), Vec2(h - 10.f)};
  for (int m = 0; m < 3; m++) {
    Image& medal =
        Icon(b.s, o, "Medal" + std::to_string(m + 1), place, "medal:" + std::to_string(m + 1));
    medal.raycastTarget = false;
    bar.Rank_Img_objs[size_t(m)] = medal.gameObject();
  }
  Image& badge = Icon(b.s, o, "Badge", place, "rank_badge");
  badge.raycastTarget = false;
  // Slots 0 to 2 hold the medals of places 1 to 3, and the last slot is the badge for the places
  // after them. The place number is a child of the badge, so it disappears whenever the badge is
  // hidden.
  bar.Rank_Img_objs[3] = badge.gameObject();
  bar.EtcRank_txt =
      &Caption(b, *badge.gameObject(), "Place", Box{Vec2(0.5f), Vec2(0.f), Vec2(h, h * 0.5f)}, "",
               h * 0.36f, palette::kText);
  bar.Name_txt = &Label(b.s, o, "Name",
                        Box{Vec2(0.f, 0.5f), Vec2(140.f, 0.f), Vec2(430.f, h), Vec2(0.f, 0.5f)}, "",
                        40.f, palette::kText, TextAlign::Left);
  bar.Score_txt = &Caption(b, o, "Score",
                           Box{Vec2(1.f, 0.5f), Vec2(-30.f, 0.f), Vec2(330.f, h), Vec2(1.f, 0.5f)},
                           "", 40.f, palette::kGold, TextAlign::Right);
  bar.score_colors = {palette::kGold, palette::kTextDim};
  return bar;
}

void BuildRankingPopup(Builder& b, Login& login) {
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Ranking];
  GameObject& list = Node(b.s, frame, "List",
                          Box{Vec2(0.5f, 1.f), Vec2(0.f, -150.f),
                              Vec2(920.f, kRowPitch * kRowsPerPage), Vec2(0.5f, 1.f)});
  auto& pages = list.AddComponent<Rank_Page>();
  login.Rank_pages = &pages;
  for (int p = 0; p < kRankRows / kRowsPerPage; p++) {
    GameObject& page = Fill(b.s, list, "Page" + std::to_string(p));
    pages.Pages.push_back(&page);
    for (int k = 0; k < kRowsPerPage; k++) {
      // The running index over all pages: page 2, row 3 is row 23. Rows are appended in this same
      // order, so the position in GlobarRank_bars equals the zero-based place in the ranking.
      int i = p * kRowsPerPage + k;
      Rank_Bar& row = RankRow(b, page, "Row" + std::to_string(i),
                              Box{Vec2(0.5f, 1.f), Vec2(0.f, -kRowPitch * float(k)),
                                  Vec2(920.f, kRowPitch - 10.f), Vec2(0.5f, 1.f)});
      row.gameObject()->SetActive(false);  // shown once an entry fills it
      login.GlobarRank_bars.push_back(&row);
      // One entry for each page, pushed in step with Pages, so the same index finds a page and its
      // top row: rows 0, 10, 20, 30 and 40.
      if (k == 0) pages.First_rows.push_back(row.gameObject());
    }
  }
  // Its centre is 1200 below the frame's top and it is 84 high, so it starts at 1158, while the
  // list ends at 150 + 980 = 1130. A larger row pitch or more rows on a page would eat up those 28
  // units.
  GameObject& pager =
      Node(b.s, frame, "Pager", Box{Vec2(0.5f, 1.f), Vec2(0.f, -1200.f), Vec2(700.f, 84.f)});
  Rank_Page* pp = &pages;
  pages.Prev_obj =
      SoundButton(b, pager, "Prev", Box{Vec2(0.f, 0.5f), Vec2(100.f, 0.f), Vec2(200.f, 84.f)},
                  palette::kButtonGrey, "이전", 40.f, [pp] { pp->Prev_Page(); })
          .gameObject();
  pages.Next_obj =
      SoundButton(b, pager, "Next", Box{Vec2(1.f, 0.5f), Vec2(-100.f, 0.f), Vec2(200.f, 84.f)},
                  palette::kButtonGrey, "다음", 40.f, [pp] { pp->Next_Page(); })
          .gameObject();
  pages.Page_txt = &Caption(b, pager, "Page", Box{Vec2(0.5f), Vec2(0.f), Vec2(260.f, 70.f)},
                            "1 / 1", 42.f, palette::kTextDim);
  login.Rank_Status_txt =
      &Label(b.s, frame, "Status", Box{Vec2(0.5f, 1.f), Vec2(0.f, -1290.f), Vec2(900.f, 50.f)}, "",
             36.f, palette::kTextDim);
  // Parented to the popup's frame rather than to a page, so turning pages leaves it in place. It
  // is not added to GlobarRank_bars and, unlike the list's rows, is not hidden here.
  Rank_Bar& mine =
      RankRow(b, frame, "MyRank", Box{Vec2(0.5f, 0.f), Vec2(0.f, 100.f), Vec2(920.f, 110.f)});
  login.My_Rank_bar = &mine;
}

// A HUD button in the style of the menu, in row `row` of the left column.
void HudButton(Builder& b, GameObject& parent, const char* name, const char* text, const char* icon,
               int row, std::function<void()> on_click) {
  // The button gets no text of its own; icon and caption are added as children, which lets the
  // icon sit above the caption. The caller's row number picks the place in the column.
  Button& btn = SoundButton(b, parent, name, ChallengeRow(row), palette::kPanel, "", 0.f,
                            std::move(on_click));
  Icon(b.s, *btn.gameObject(), "Icon", Box{Vec2(0.5f), Vec2(0.f, 14.f), Vec2(76.f)}, icon);
  Caption(b, *btn.gameObject(), "Label", Box{Vec2(0.5f, 0.f), Vec2(0.f, 20.f), Vec2(136.f, 40.f)},
          text, 30.f, palette::kText);
}

void BuildHud(Builder& b, Login& login) {
  GameObject& hud = *b.mine_hud;
  // "Menu" here and "Top" below are looked up by name and dereferenced, so the mine's HUD must
  // already be built with both children, and renaming either means changing it here too.
  GameObject& menu = *hud.Find("Menu");
  Login* l = &login;
  // The left column's lower rows: the right one runs down to the stick.
  HudButton(b, menu, "Ranking", "랭킹", "trophy", 5, [l] { l->Rank_Panel_Open(); });
  // The pointer is copied now, not looked up on each click, so the UI manager has to be set before
  // this runs.
  UI_manager* ui = b.g.ui_m;
  HudButton(b, menu, "Settings", "설정", "settings", 6,
            [ui] { ui->MinePopup_Open(popup::Settings); });
  GameObject& bar = *hud.Find("Top");
  login.NickName_txt =
      &Label(b.s, bar, "NickName", Box{Vec2(0.f, 1.f), Vec2(560.f, -128.f), Vec2(300.f, 60.f)}, "",
             34.f, palette::kTextDim);
}

// The transfer panel comes in as an argument because the Transfer row's handler shows it, which
// means the panel has to be built before this popup.
void BuildSettingsPopup(Builder& b, Login& login, GameObject& transfer_panel) {
  GameObject& frame = *b.popup_frames[size_t(GameMode::Mine)][popup::Settings];
  auto& who = frame.AddComponent<Nickname_View>();
  who.prefix = "계정: ";
  who.txt =
      &Label(b.s, frame, "Account", Box{Vec2(0.5f, 1.f), Vec2(0.f, -190.f), Vec2(780.f, 60.f)}, "",
             40.f, palette::kTextDim);
  Login* l = &login;
  // The helper captures by reference, which is fine only because it is called within this
  // function. The handlers passed to it are stored in the buttons and capture their pointers by
  // value instead. Rows are 130 high and placed 160 apart, leaving 30 between them.
  auto row = [&](const char* name, const char* text, const char* icon, float y, Color color,
                 std::function<void()> on_click) {
    Button& btn =
        SoundButton(b, frame, name, Box{Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(660.f, 130.f)}, color,
                    "", 0.f, std::move(on_click));
    Icon(b.s, *btn.gameObject(), "Icon", Box{Vec2(0.f, 0.5f), Vec2(90.f, 0.f), Vec2(90.f)}, icon);
    Caption(b, *btn.gameObject(), "Label", Box{Vec2(0.5f), Vec2(50.f, 0.f), Vec2(520.f, 80.f)},
            text, 46.f, palette::kText);
  };
  row("SaveCloud", "클라우드 저장", "cloud_up", -320.f, palette::kButtonBlue,
      [l] { l->SaveCloud(); });
  // The load replaces this device's progress: it asks first.
  row("LoadCloud", "클라우드 불러오기", "cloud_down", -480.f, palette::kButtonGreen,
      [l] { l->Ask_LoadCloud(); });
  GameObject* panel = &transfer_panel;
  row("Transfer", "계정 이전", "emblem", -640.f, palette::kButtonGrey,
      [panel] { panel->SetActive(true); });
  Label(b.s, frame, "Note", Box{Vec2(0.5f, 0.f), Vec2(0.f, 90.f), Vec2(780.f, 100.f)},
        "진행 상황을 서버에 보관하고, 다른 기기로 옮깁니다", 34.f, palette::kTextDim);
}

// The keypad's keys: the code's alphabet, then the erase key, eight to a row.
constexpr int kKeysPerRow = 8;
// Keys are 12 smaller than the pitch, so 100 square. A full row spans 7 * 112 + 100 = 884, which
// fits the 1000 wide frame; a ninth key in a row would reach 996 and touch its edges.
constexpr float kKeyPitch = 112.f;

void Keypad(Builder& b, GameObject& parent, Login& login, float top) {
  Login* l = &login;
  const std::string_view keys = Login::kTransferAlphabet;
  // The bound is inclusive on purpose: the extra step past the last character makes the erase key,
  // which so follows directly after the alphabet.
  for (size_t i = 0; i <= keys.size(); i++) {
    bool erase = i == keys.size();
    // Centres the eight columns on the frame: column 0 lies at -3.5 * 112 = -392 and column 7 at
    // 392. Key 8 wraps to column 0 one pitch lower. A last row that is not full stays aligned to
    // the left.
    float x = (float(i % kKeysPerRow) - 0.5f * float(kKeysPerRow - 1)) * kKeyPitch;
    float y = top - float(i / kKeysPerRow) * kKeyPitch;
    // On the erase step i equals the alphabet's length, one past its end, so here and in the next
    // two statements the test must come before keys[i] is read.
    std::string name = erase ? "Erase" : "Key_" + std::string(1, keys[i]);
    std::string text = erase ? "←" : std::string(1, keys[i]);
    // The 0 is a filler that is never typed: the erase key's handler calls Transfer_Erase and does
    // not use it.
    char c = erase ? 0 : keys[i];
    SoundButton(b, parent, name.c_str(), Box{Vec2(0.5f, 1.f), Vec2(x, y), Vec2(kKeyPitch - 12.f)},
                erase ? palette::kButtonRed : palette::kPanelLight, text, 52.f,
                [l, c, erase] { erase ? l->Transfer_Erase() : l->Transfer_Type(c); });
  }
}

// Over everything but the alerts: the old device's code above, the new device's keypad below.
GameObject& BuildTransferPanel(Builder& b, Login& login) {
  GameObject& o = Fill(b.s, *b.canvas, "TransferPanel");
  o.AddComponent<Image>().color = palette::kBackdrop;
  const Vec2 size(1000.f, 1640.f);
  GameObject& frame =
      Panel(b.s, o, "Frame", Box{Vec2(0.5f), Vec2(0.f), size}, palette::kPanel, 36.f);
  frame.AddComponent<BounceStart>();
  ScrollingPattern(b.s, frame, size, 36.f);
  auto& view = frame.AddComponent<Transfer_View>();
  Caption(b, frame, "Title", Box{Vec2(0.5f, 1.f), Vec2(0.f, -80.f), Vec2(900.f, 90.f)}, "계정 이전",
          64.f, palette::kGold);
  GameObject* panel = &o;
  // Closing just hides the panel, so its widgets remain and the Transfer row of the settings popup
  // can show it again.
  CloseButton(b.s, frame, [panel] { panel->SetActive(false); });
  Login* l = &login;

  Label(b.s, frame, "LeaveTitle", Box{Vec2(0.5f, 1.f), Vec2(0.f, -190.f), Vec2(900.f, 60.f)},
        "이 기기의 계정을 다른 기기로 옮기기", 40.f, palette::kText);
  SoundButton(b, frame, "GetCode", Box{Vec2(0.5f, 1.f), Vec2(0.f, -290.f), Vec2(560.f, 110.f)},
              palette::kButtonBlue, "이전 코드 받기", 44.f, [l] { l->Transfer_Code_Request(); });
  view.Code_txt =
      &Caption(b, frame, "Code", Box{Vec2(0.5f, 1.f), Vec2(0.f, -410.f), Vec2(900.f, 100.f)},
               "----", 66.f, palette::kGold);
  view.Expiry_txt =
      &Label(b.s, frame, "Expiry", Box{Vec2(0.5f, 1.f), Vec2(0.f, -490.f), Vec2(900.f, 56.f)}, "",
             34.f, palette::kTextDim);
  Label(b.s, frame, "LeaveNote", Box{Vec2(0.5f, 1.f), Vec2(0.f, -555.f), Vec2(900.f, 56.f)},
        "진행을 클라우드에 저장한 뒤 코드를 받습니다", 32.f, palette::kTextDim);

  Panel(b.s, frame, "Rule", Box{Vec2(0.5f, 1.f), Vec2(0.f, -625.f), Vec2(900.f, 4.f)},
        palette::kPanelLight, 2.f)
      .GetComponent<Image>()
      ->raycastTarget = false;
  Label(b.s, frame, "ComeTitle", Box{Vec2(0.5f, 1.f), Vec2(0.f, -690.f), Vec2(900.f, 60.f)},
        "다른 기기의 계정을 이 기기로 받기", 40.f, palette::kText);
  view.Entry_txt =
      &Caption(b, frame, "Entry", Box{Vec2(0.5f, 1.f), Vec2(0.f, -790.f), Vec2(900.f, 100.f)},
               Transfer_View::EntryText(""), 72.f, palette::kText);
  // The first row is centred 910 below the frame's top. The Redeem button starts at 1640 - 160 =
  // 1480 and a fifth row of keys ends at 910 + 4 * 112 + 50 = 1408, so there is room for five
  // rows, 40 keys with the erase key; a sixth would run into the button.
  Keypad(b, frame, login, -910.f);
  SoundButton(b, frame, "Redeem", Box{Vec2(0.5f, 0.f), Vec2(0.f, 100.f), Vec2(560.f, 120.f)},
              palette::kButtonGreen, "이전하기", 50.f, [l] { l->Transfer_Redeem(); });
  o.SetActive(false);
  return o;
}

// The question asked before something replaces progress, over everything but the alerts.
void BuildQuestion(Builder& b) {
  constexpr const char* kPlaceholder = "취소";  // each question names its own buttons
  GameObject& host = Fill(b.s, *b.canvas, "Question");
  // The view sits on the host, which stays active, while the child panel is what gets hidden.
  // Placed on the panel, the view would be switched off together with it.
  auto& view = host.AddComponent<Question_View>();
  GameObject& panel = Fill(b.s, host, "Panel");
  panel.AddComponent<Image>().color = palette::kBackdrop;
  const Vec2 size(940.f, 640.f);
  GameObject& frame =
      Panel(b.s, panel, "Frame", Box{Vec2(0.5f), Vec2(0.f), size}, palette::kPanel, 36.f);
  frame.AddComponent<BounceStart>();
  ScrollingPattern(b.s, frame, size, 36.f);
  view.Text_txt = &Label(b.s, frame, "Text",
                         Box{Vec2(0.5f, 1.f), Vec2(0.f, -230.f), Vec2(840.f, 300.f)}, "", 46.f);
  view.Text_txt->lines = 3;  // the longest question, a newer save elsewhere, takes three
  Question_View* v = &view;
  // The buttons below are all created at the same centre, so this spacing is what sets them apart.
  // With three at -300, 0 and 300 and a width of 280, they reach 440 to each side, within the
  // frame's 470.
  view.Choice_pitch = 300.f;
  view.First_color = palette::kButtonBlue;
  view.Other_color = palette::kButtonRed;
  view.Last_color = palette::kButtonGrey;
  for (int i = 0; i < 3; i++) {
    // The index is captured by value, so each button reports its own number, 0 to 2, to Choose.
    Button& btn = SoundButton(b, frame, ("Choice" + std::to_string(i)).c_str(),
                              Box{Vec2(0.5f, 0.f), Vec2(0.f, 110.f), Vec2(280.f, 120.f)},
                              palette::kButtonGrey, kPlaceholder, 46.f, [v, i] { v->Choose(i); });
    // Object, text and image are appended together, so one index addresses the same button in all
    // three lists. Keep the three pushes in step when adding or removing a choice.
    view.Choice_objs.push_back(btn.gameObject());
    view.Choice_txts.push_back(btn.gameObject()->Find("Label")->GetComponent<TextLabel>());
    view.Choice_imgs.push_back(btn.gameObject()->GetComponent<Image>());
  }
  view.Panel_obj = &panel;
  panel.SetActive(false);
}

}  // namespace

// Expects the screens, popup frames, mine HUD and canvas to be in place. The transfer panel
// precedes the settings popup, which needs a reference to it, and the question comes last so that,
// as a later child of the canvas, it is drawn over the transfer panel.
void BuildLoginInterface(Builder& b) {
  Login& login = LoginOf(b);
  BuildStartScreen(b, login);
  BuildRankingPopup(b, login);
  BuildHud(b, login);
  GameObject& transfer = BuildTransferPanel(b, login);
  BuildSettingsPopup(b, login, transfer);
  BuildQuestion(b);
}

}  // namespace scene_build

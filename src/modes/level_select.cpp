/*
 * Drives a strip of stage numbers from one float, Scroll_value, where 2 stands for the label
 * reading 3. Dragging, the glide in Update and direct jumps write that value and call CardReload,
 * which derives the selection, the strip's offset and the fades from it. A changed selection also
 * fires onClickEvent and a sound.
 */
#include "modes/level_select.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/script_manager.h"
#include "modes/monster_manager.h"
#include "platform/scene.h"
#include "ui/sfx_manager.h"

void Level_Select::Awake() {
  // Wired once: a handler added on every enable would run once more each time.
  for (int i = 0; i < int(num_txts.size()); i++) {
    Button* b = num_txts[size_t(i)]->gameObject()->GetComponent<Button>();
    if (b) b->AddOnClick([this, i] { Text_Target(i); });
  }
}

void Level_Select::Start() {
  X_reload();
  CardReload();
}

void Level_Select::X_reload() {
  Vec2 screen = scene().input().screenSize;
  if (!canvas || screen.x <= 0.f || txt_space <= 0.f) return;
  // Converts screen pixels to label steps: a canvas 1080 wide on a 540 pixel screen gives 2, and a
  // spacing of 200 makes that 0.01, so a 100 pixel drag moves one label.
  x_value = canvas->CanvasSize(screen).x / screen.x / txt_space;
}

void Level_Select::OnEnable() {
  for (int i = 0; i < int(num_txts.size()); i++) {
    TextLabel& t = *num_txts[size_t(i)];
    t.SetText(std::to_string(i + 1));
    bool on = i == See_num;
    t.color = See_Color[on];
    t.fontSize = See_Size[on];
  }
  int next = Registry(*this).monster_m ? Registry(*this).monster_m->Next_Stage() : 0;
  // The ladder's last stage stays selected once it has been cleared.
  Scroll_value = float(std::clamp(next, 0, std::max(MaxTxt_num - 1, 0)));
  is_target = false;
  CardReload();
}

int Level_Select::Rounded() const { return int(std::nearbyint(Scroll_value)); }

void Level_Select::CardReload() {
  int i = Rounded();
  // Past either end the old selection stands, so See_num remains a real stage while the strip
  // overshoots. An unchanged index is skipped too, which keeps the event and sound to one per
  // change.
  if (i >= 0 && i < MaxTxt_num && i != See_num && i < int(num_txts.size())) {
    if (See_num >= 0 && See_num < int(num_txts.size())) {
      num_txts[size_t(See_num)]->color = See_Color[0];
      num_txts[size_t(See_num)]->fontSize = See_Size[0];
    }
    See_num = i;
    num_txts[size_t(i)]->color = See_Color[1];
    num_txts[size_t(i)]->fontSize = See_Size[1];
    if (onClickEvent) onClickEvent();
    if (SFX_manager* sfx = Registry(*this).sfx) sfx->Play(SFX_type::Tik);
  }
  if (text_trans) text_trans->anchoredPosition = Vec2(-Scroll_value * txt_space, 0.f);
  Window_reload();
}

void Level_Select::Window_reload() {
  for (int i = 0; i < int(num_txts.size()); i++) {
    float d = std::abs(float(i) - Scroll_value);
    bool show = i < MaxTxt_num && d <= Visible_span;
    GameObject& o = *num_txts[size_t(i)]->gameObject();
    if (o.activeSelf() != show) o.SetActive(show);
    // Labels fade toward the strip's ends, never below what still reads on the strip.
    float fade = 0.65f + 0.35f * std::clamp((Visible_span - d) / 1.5f, 0.f, 1.f);
    // Starting from the base colour keeps the fade from compounding over repeated calls.
    Color c = See_Color[i == See_num];
    num_txts[size_t(i)]->color = Color(c.r, c.g, c.b, c.a * fade);
  }
}

void Level_Select::Drag(float dx) {
  is_target = false;
  Scroll_value -= dx * x_value;
  // Allows one step of overshoot at each end: with 10 stages the value may run from -1 to 10, and
  // End_Drag then targets 0 or 9.
  Scroll_value = std::clamp(Scroll_value, -1.f, float(MaxTxt_num));
  CardReload();
}

void Level_Select::End_Drag() {
  is_target = true;
  target_value = float(std::clamp(Rounded(), 0, std::max(MaxTxt_num - 1, 0)));
}

void Level_Select::Update() {
  if (!is_target) return;
  // Each frame covers a share of the remaining distance, so the glide slows as it nears and needs
  // the kArrived cut-off to finish.
  Scroll_value += (target_value - Scroll_value) * scene().time().deltaTime * kGlide;
  if (std::abs(Scroll_value - target_value) < kArrived) {
    Scroll_value = float(Rounded());
    is_target = false;
  }
  CardReload();
}

void Level_Select::Text_Target(int num) {
  is_target = true;
  target_value = float(num);
}

void Level_Select::Card_See(int num) {
  Scroll_value = float(std::clamp(num, 0, MaxTxt_num));
  CardReload();
}

void Level_Select::Scroll_End() {
  Scroll_value = float(Rounded());
  CardReload();
  is_target = false;
}

void Level_Select::Max_reload(int num) {
  MaxTxt_num = num;
  for (int i = 0; i < int(num_txts.size()); i++)
    num_txts[size_t(i)]->gameObject()->SetActive(i < num);
  Window_reload();
}

void Level_Select::Panel_reload() {
  if (Monster_manager* m = Registry(*this).monster_m) m->Panel_reload(See_num);
}

// The stage picker: a horizontal strip of stage numbers, one label per stage, that scrolls by
// dragging, snaps to a whole stage at the end of a drag (halves to even) and glides to a label
// that is tapped. Each change of the selected label fires the selection event and ticks once.
//
// Scroll_value is the strip's position in labels; x_value turns a drag's screen pixels into
// labels. The strip is not clipped, so only the labels within Visible_span of the strip's middle
// show.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/object.h"
#include "platform/widgets.h"

class Canvas;

class Level_Select : public Component {
 public:
  static constexpr float kGlide = 8.f;       // the glide closes this share of the gap a second
  static constexpr float kArrived = 0.001f;  // labels from the target at which a glide ends

  std::function<void()> onClickEvent;
  int MaxTxt_num = 49;
  std::vector<TextLabel*> num_txts;
  RectTransform* text_trans = nullptr;
  int See_num = 0;
  float Scroll_value = 0.f;
  float target_value = 0.f;
  bool is_target = false;
  float txt_space = 100.f;
  std::array<Color, 2> See_Color{Color(1.f, 1.f, 1.f, 0.62f), Color(1.f, 0.84f, 0.25f, 1.f)};
  // Label font sizes, others and the selected one: two digits of either fit a label's box.
  std::array<float, 2> See_Size{52.f, 66.f};
  float x_value = 0.01f;
  float Visible_span = 4.6f;  // labels each side of the middle that show
  Canvas* canvas = nullptr;   // the interface canvas, whose width the drag is measured against

  void Awake();
  void Start();
  void OnEnable();
  void Update();

  // The pointer moved `dx` screen pixels across the strip while dragging it.
  void Drag(float dx);
  void End_Drag();
  void Card_See(int num);
  void Text_Target(int num);
  void Scroll_End();
  void Max_reload(int num);
  void Panel_reload();
  void CardReload();
  // x_value for the screen now: a drag that begins after the window was resized stays 1:1.
  void X_reload();

 private:
  void Window_reload();
  // Scroll_value rounded to the nearest stage, halves to even.
  int Rounded() const;
};

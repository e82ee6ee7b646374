// Views of the account's exchanges that ask or show something: the question asked before the
// progress is replaced (a cloud load, an overwrite, a transfer), and the account transfer panel
// with the code received and the code typed. They hold no state of the game; each button
// forwards to Login.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/widgets.h"

// Shows Login's open question over everything, with one button per choice, centred in a row.
class Question_View : public Component {
 public:
  GameObject* Panel_obj = nullptr;  // backdrop and frame; shown while a question is open
  TextLabel* Text_txt = nullptr;
  std::vector<GameObject*> Choice_objs;  // as many as the longest question's choices
  std::vector<TextLabel*> Choice_txts;
  std::vector<Image*> Choice_imgs;
  float Choice_pitch = 300.f;  // canvas units between the centres of two buttons
  // The first choice's colour, the others', and the last's: the last choice only closes it.
  Color First_color, Other_color, Last_color;

  void Update();
  void Choose(int choice);

 private:
  int shown_serial_ = -1;
};

// The transfer panel: the code this device received with its validity, and the code typed on
// the keypad (its empty places shown as underscores).
class Transfer_View : public Component {
 public:
  TextLabel* Code_txt = nullptr;
  TextLabel* Expiry_txt = nullptr;
  TextLabel* Entry_txt = nullptr;

  void Update();
  // What the entry shows for a code typed so far: "ABCD-E___-____".
  static std::string EntryText(const std::string& typed);

 private:
  std::string shown_code_ = "-";  // never a code: the first frame draws
  std::string shown_entry_ = "-";
};

// The screen structure: one screen root per mode, numbered popups per mode, the back key with its
// exit panel, and the short alert messages every subsystem shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/game_mode.h"
#include "platform/object.h"
#include "platform/widgets.h"

class Gamemanager;

struct PopupElement {
  std::string name;
  bool Dont_Escape_Mode = false;
  GameObject* PopupObject = nullptr;
  std::vector<GameObject*> Closing_list;
};

struct UIElement {
  std::string name;
  GameMode mode = GameMode::Mine;
  GameObject* uiObject = nullptr;
  std::vector<PopupElement> popups;
};

class UI_manager : public Component {
 public:
  std::vector<UIElement> uiElements;
  GameMode currentMode = GameMode::Mine;
  bool Dont_Escape_Mode = false;
  bool Is_Changing = false;
  GameObject* Exit_Panel = nullptr;

  void Awake();
  void Start();
  void Update();

  void SetUIMode(GameMode mode);
  void ShowPopup(GameMode mode, int popupIndex);
  void ClosePopup(GameMode mode, int popupIndex);
  void Popup_Close();
  void MinePopup_Open(int num) { ShowPopup(GameMode::Mine, num); }
  void Alert(std::string_view str);
  void GameExit();

  bool IsPopupOpen(GameMode mode, int popupIndex) const;
  // How many popups `mode` has; 0 for a mode without popups or without a screen.
  int PopupCount(GameMode mode) const;

 private:
  UIElement* Element(GameMode mode);
  const UIElement* Element(GameMode mode) const;
  PopupElement* Popup(GameMode mode, int popupIndex);

  Gamemanager* gamemanager = nullptr;
};

// One pooled message: shows its text whole for Hold_Time seconds while it rises, fades out until
// Show_Time, then hides itself (both scene data).
class Alert : public Component {
 public:
  TextLabel* txt = nullptr;
  float Show_Time = 2.6f;
  float Hold_Time = 2.f;
  float Rise = 90.f;  // canvas units over its life

  void Awake();
  void Reload(std::string_view str);
  void OnEnable();
  void Update();

 private:
  void Pose();  // position and fade for the current age

  float age_ = 0.f;
  Vec2 base_position_{0.f};
  RectTransform* rect_ = nullptr;
  Image* image_ = nullptr;
};

class Menu_Btn;

// A tab bar that shows one page of a set.
class Menu : public Component {
 public:
  std::vector<GameObject*> Menu_list;
  std::vector<Menu_Btn*> Menu_Btns;
  void Menu_reload(int num);
};

class Menu_Btn : public Component {
 public:
  int Btn_num = 0;
  Menu* menu = nullptr;
  GameObject* On_obj = nullptr;
  GameObject* Off_obj = nullptr;
  void Reload(bool is_on);
  void Touch();
};

// Brings a tab to the front of its siblings' drawing order.
class TabController : public Component {
 public:
  int tabCount = 0;
  void SetTabFront(GameObject* tab);
};

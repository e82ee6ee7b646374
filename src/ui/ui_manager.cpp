/*
 * Switches between per-mode screens and their numbered popups by activating and deactivating scene
 * objects, and runs the alert messages and tab bars drawn over them. Popup state lives in the
 * objects' own active flags, which the back key handling scans; alongside it are the current mode
 * and one flag that blocks the back key. An alert starts in the manager, which takes an object
 * from the pool and hands it the text; the alert then animates by its own age until it hides
 * itself.
 */
#include "ui/ui_manager.h"

#include <algorithm>

#include "combat/polling_manager.h"
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "persistence/save_system.h"
#include "platform/scene.h"
#include "ui/sfx_manager.h"

void UI_manager::Awake() { Registry(*this).ui_m = this; }

void UI_manager::Start() { gamemanager = Registry(*this).gamemanager; }

UIElement* UI_manager::Element(GameMode mode) {
  for (UIElement& e : uiElements) {
    if (e.mode == mode) return &e;
  }
  return nullptr;
}

const UIElement* UI_manager::Element(GameMode mode) const {
  return const_cast<UI_manager*>(this)->Element(mode);
}

// A non-null result has a non-null PopupObject, so callers use it unchecked. It points into the
// popups vector, so don't keep it across a change to that vector.
PopupElement* UI_manager::Popup(GameMode mode, int popupIndex) {
  UIElement* e = Element(mode);
  if (!e || popupIndex < 0 || popupIndex >= static_cast<int>(e->popups.size())) return nullptr;
  PopupElement& p = e->popups[popupIndex];
  return p.PopupObject ? &p : nullptr;
}

// Ignored while Is_Changing is set. Hiding comes before showing so that switching to the current
// mode leaves its screen visible.
void UI_manager::SetUIMode(GameMode mode) {
  if (Is_Changing) return;
  if (UIElement* cur = Element(currentMode); cur && cur->uiObject) cur->uiObject->SetActive(false);
  if (UIElement* next = Element(mode); next && next->uiObject) next->uiObject->SetActive(true);
  currentMode = mode;
}

void UI_manager::ShowPopup(GameMode mode, int popupIndex) {
  PopupElement* p = Popup(mode, popupIndex);
  if (!p) return;
  p->PopupObject->SetActive(true);
  for (GameObject* o : p->Closing_list) o->SetActive(false);
  Dont_Escape_Mode = p->Dont_Escape_Mode;
}

// Shows everything in Closing_list, whether or not it was visible before the popup opened.
void UI_manager::ClosePopup(GameMode mode, int popupIndex) {
  PopupElement* p = Popup(mode, popupIndex);
  if (!p) return;
  p->PopupObject->SetActive(false);
  for (GameObject* o : p->Closing_list) o->SetActive(true);
  Dont_Escape_Mode = false;
}

bool UI_manager::IsPopupOpen(GameMode mode, int popupIndex) const {
  const UIElement* e = Element(mode);
  if (!e || popupIndex < 0 || popupIndex >= static_cast<int>(e->popups.size())) return false;
  const PopupElement& p = e->popups[popupIndex];
  return p.PopupObject && p.PopupObject->activeSelf();
}

int UI_manager::PopupCount(GameMode mode) const {
  const UIElement* e = Element(mode);
  return e ? int(e->popups.size()) : 0;
}

// Closes one popup per call, the open one with the lowest index.
void UI_manager::Popup_Close() {
  UIElement* e = Element(currentMode);
  if (!e) return;
  for (int i = 0; i < static_cast<int>(e->popups.size()); i++) {
    if (IsPopupOpen(currentMode, i)) {
      ClosePopup(currentMode, i);
      return;
    }
  }
}

void UI_manager::Update() {
  if (!scene().input().backPressed) return;
  // The back key never closes a popup; it only offers the exit panel when none is open.
  if (Dont_Escape_Mode) return;
  const UIElement* e = Element(currentMode);
  if (!e) return;
  for (int i = 0; i < static_cast<int>(e->popups.size()); i++) {
    if (IsPopupOpen(currentMode, i)) return;
  }
  if (Exit_Panel) Exit_Panel->SetActive(true);
}

void UI_manager::Alert(std::string_view str) {
  GameObject* o = Registry(*this).polling_m->Object_Polling(Objects_Type::Alert);
  if (!o) return;
  // The :: is needed because inside this class plain Alert names the member function.
  if (auto* alert = o->GetComponent<::Alert>()) alert->Reload(str);
}

void UI_manager::GameExit() {
  // A failed write leaves the previous save intact; the player is told rather than losing the
  // last minutes of play without a word, and stays in the game to try again.
  if (!SaveGame(Registry(*this))) {
    Alert("저장하지 못했습니다. 저장 공간을 확인해 주세요.");
    return;
  }
  scene().RequestQuit();
}

// --- Alert -------------------------------------------------------------------------------------

void Alert::Reload(std::string_view str) {
  if (txt) txt->SetText(str);
  gameObject()->SetActive(true);
}

void Alert::Awake() {
  rect_ = gameObject()->GetComponent<RectTransform>();
  image_ = gameObject()->GetComponent<Image>();
  // Kept once as the fixed origin: Pose offsets from it, so the rise doesn't accumulate when the
  // object is reused.
  if (rect_) base_position_ = rect_->anchoredPosition;
}

// A message shown from a timed routine or a late update is drawn before its next Update: start
// it from its first pose at once, not from where a taken-over message had got to.
void Alert::OnEnable() {
  age_ = 0.f;
  Pose();
}

void Alert::Update() {
  age_ += scene().time().deltaTime;
  Pose();
  if (age_ >= Show_Time) gameObject()->SetActive(false);
}

void Alert::Pose() {
  float t = age_ / Show_Time;
  if (rect_) rect_->anchoredPosition = base_position_ + Vec2(0.f, Rise * t);
  float fade = Show_Time - Hold_Time;
  // With the default times, age 2.3 gives fade 0.6 and alpha 1 - 0.3 / 0.6 = 0.5. The fade test
  // avoids dividing by zero when both times are equal, and the max covers a last frame that
  // overshoots Show_Time.
  float alpha =
      age_ <= Hold_Time || fade <= 0.f ? 1.f : std::max(0.f, 1.f - (age_ - Hold_Time) / fade);
  if (txt) txt->color.a = alpha;
  if (image_) image_->color.a = 0.8f * alpha;
}

// --- Menu --------------------------------------------------------------------------------------

void Menu::Menu_reload(int num) {
  // A num that matches no index hides every page and switches every button off.
  for (int i = 0; i < static_cast<int>(Menu_list.size()); i++) Menu_list[i]->SetActive(i == num);
  for (int i = 0; i < static_cast<int>(Menu_Btns.size()); i++) Menu_Btns[i]->Reload(i == num);
}

void Menu_Btn::Reload(bool is_on) {
  if (On_obj) On_obj->SetActive(is_on);
  if (Off_obj) Off_obj->SetActive(!is_on);
}

// Btn_num must equal this button's position in Menu_Btns and its page's position in Menu_list,
// since one number selects both.
void Menu_Btn::Touch() {
  menu->Menu_reload(Btn_num);
  Registry(*this).sfx->Play(SFX_type::Button);
}

void TabController::SetTabFront(GameObject* tab) { tab->transform().SetSiblingIndex(tabCount); }

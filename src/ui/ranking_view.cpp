/*
 * Keeps the name label in step with the account each frame, and moves through the ranking pages.
 * Page changes go through Page_reload, which counts the pages afresh, since rows may have come or
 * gone.
 */
#include "ui/ranking_view.h"

#include <string>
#include <string_view>

#include "core/script_manager.h"
#include "persistence/login.h"

void Nickname_View::Update() {
  const Login* login = Registry(*this).login;
  if (!txt || !login) return;
  const std::string& name = login->My_nickname;
  std::string_view before(prefix);
  std::string& shown = txt->text;
  if (name.empty()) {
    shown.clear();
    return;
  }
  // Redrawn every frame, so it builds no string while the name stands.
  bool same = shown.size() == before.size() + name.size() && shown.starts_with(before) &&
              shown.ends_with(name);
  if (!same) shown.assign(before).append(name);
}

int Rank_Page::Page_count() const {
  int count = 1;
  // A gap does not end the scan: with first rows active on pages 0 and 2 only, the count is 3.
  for (size_t p = 1; p < First_rows.size(); p++) {
    if (First_rows[p] && First_rows[p]->activeSelf()) count = int(p) + 1;
  }
  return count;
}

void Rank_Page::Page_reload(int num) {
  int count = Page_count();
  // Next_Page on the last of 3 pages asks for 3 and stays on 2.
  page = num < 0 ? 0 : (num >= count ? count - 1 : num);
  for (size_t p = 0; p < Pages.size(); p++) Pages[p]->SetActive(int(p) == page);
  if (Page_txt) Page_txt->SetText(std::to_string(page + 1) + " / " + std::to_string(count));
  if (Prev_obj) Prev_obj->SetActive(page > 0);
  if (Next_obj) Next_obj->SetActive(page + 1 < count);
}

// Views of the account for the start screen and the ranking popup: the player's name as a label,
// and the pages of the ranking list (ten rows a page, a phone screen holds no more legibly).
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/widgets.h"

// Shows the account's display name (`Login.My_nickname`) on its label while active.
class Nickname_View : public Component {
 public:
  TextLabel* txt = nullptr;
  const char* prefix = "";  // put before the name

  void Update();
};

// The ranking list's pages: one shown at a time, page 0 each time the list is shown. A page is
// offered only when its first row is filled (the rows are shown and hidden by the ranking).
class Rank_Page : public Component {
 public:
  std::vector<GameObject*> Pages;       // each holds its rows as children
  std::vector<GameObject*> First_rows;  // the first row of each page
  TextLabel* Page_txt = nullptr;        // "n / m"
  GameObject* Prev_obj = nullptr;
  GameObject* Next_obj = nullptr;
  int page = 0;

  void OnEnable() { Page_reload(0); }
  void Page_reload(int num);
  void Next_Page() { Page_reload(page + 1); }
  void Prev_Page() { Page_reload(page - 1); }
  // Pages that have at least one entry; always at least 1.
  int Page_count() const;
};

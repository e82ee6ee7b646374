/*
 * Fills one ranking row, either with a place, name and decoded score or with a placeholder for an
 * unknown place. Both paths reuse the same widgets, so each sets the badge images and score colour
 * again.
 */
#include "core/number_format.h"
#include "core/script_manager.h"
#include "persistence/login.h"

void Rank_Bar::Reload(int Rank, const std::string& Name, int Score) {
  const Login* login = Registry(*this).login;
  bool mine = login && Name == login->My_nickname;
  if (Panel_img) Panel_img->color = colors[mine ? 1 : 0];
  // Places from 4 share the badge in slot 3 and show their number; place 2 lights only slot 1.
  if (Rank >= 4) {
    for (size_t g = 0; g < 3; g++) {
      if (Rank_Img_objs[g]) Rank_Img_objs[g]->SetActive(false);
    }
    if (Rank_Img_objs[3]) Rank_Img_objs[3]->SetActive(true);
    if (EtcRank_txt) EtcRank_txt->SetText(std::to_string(Rank));
  } else {
    // Place 0 (not yet known) matches no object, so it shows no medal and no badge.
    for (size_t g = 0; g < 4; g++) {
      if (Rank_Img_objs[g]) Rank_Img_objs[g]->SetActive(Rank == int(g) + 1);
    }
  }
  if (Name_txt) Name_txt->SetText(Name);
  if (Score_txt) {
    Score_txt->SetText("<sprite=0>" + BigNumber_change(Uncry(Score)));
    // Undoes the colour a previous Place_Unknown left.
    Score_txt->color = score_colors[0];
  }
  gameObject()->SetActive(true);
}

// Leaves the name, panel colour and the row's active state untouched.
void Rank_Bar::Place_Unknown(std::string_view why) {
  for (size_t g = 0; g < 3; g++) {
    if (Rank_Img_objs[g]) Rank_Img_objs[g]->SetActive(false);
  }
  if (Rank_Img_objs[3]) Rank_Img_objs[3]->SetActive(true);
  if (EtcRank_txt) EtcRank_txt->SetText("?");
  if (Score_txt) {
    Score_txt->SetText(why);
    Score_txt->color = score_colors[1];
  }
}

/*
 * Fills one ranking row: panel colour by whether the name equals the player's own, medal or badge
 * by place, then name and decoded score, and shows the row.
 */
#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "persistence/login.h"

void Rank_Bar::Reload(int Rank, const std::string& Name, int Score) {
  const Login* login = Registry(*this).login;
  bool mine = login && Name == login->My_nickname;
  if (Panel_img) Panel_img->color = colors[mine ? 1 : 0];
  if (Rank >= 4) {
    for (int g = 0; g < 3; g++) {
      if (Rank_Img_objs[size_t(g)]) Rank_Img_objs[size_t(g)]->SetActive(false);
    }
    if (Rank_Img_objs[3]) Rank_Img_objs[3]->SetActive(true);
    if (EtcRank_txt) EtcRank_txt->SetText(std::to_string(Rank));
  } else {
    // Places 1 to 3 show their medal; place 0 (not yet known) shows nothing.
    for (int g = 0; g < 4; g++) {
      // Rank 2 lights index 1 only; the badge at index 3 would need rank 4, which the branch above
      // takes.
      if (Rank_Img_objs[size_t(g)]) Rank_Img_objs[size_t(g)]->SetActive(Rank == g + 1);
    }
  }
  if (Name_txt) Name_txt->SetText(Name);
  if (Score_txt)
    Score_txt->SetText("<sprite=0>" + Gamemanager::BigNumber_change(Gamemanager::Uncry(Score)));
  gameObject()->SetActive(true);
}

#include "persistence/login.h"

#include "core/script_manager.h"
#include "ui/popups.h"
#include "ui/ui_manager.h"

void Login::Awake() { Registry(*this).login = this; }

void Login::LoginPaenl_reload(LoginMode mode) {
  mode_ = mode;
  if (Enter_obj) Enter_obj->SetActive(mode == LoginMode::Enter);
  if (Error_obj) Error_obj->SetActive(mode == LoginMode::Error);
  if (Loading_obj) Loading_obj->SetActive(mode == LoginMode::Loading);
  if (Login_obj) Login_obj->SetActive(mode == LoginMode::Login);
}

void Login::Rank_Panel_reload() {
  if (My_Rank_bar) My_Rank_bar->Reload(myInform.Rank, My_nickname, myInform.Score);
  const Rank_inform& r = Rank_inform_Global;
  for (size_t i = 0; i < GlobarRank_bars.size(); i++) {
    Rank_Bar* bar = GlobarRank_bars[i];
    if (i < r.Rank.size())
      bar->Reload(r.Rank[i], r.Nickname[i], r.Score[i]);
    else
      bar->gameObject()->SetActive(false);
  }
}

void Login::Rank_Panel_Open() {
  Rank_Panel_reload();
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::Ranking);
}

void Login::Rank_Panel_Close() { Registry(*this).ui_m->ClosePopup(GameMode::Mine, popup::Ranking); }

// The online exchanges live on the account branch; these keep the start screen's buttons linked.
void Login::Backend_Register_Guest() {}
void Login::Backend_Login_Guest() {}
void Login::GetPlayerProfile(const std::string&) {}
void Login::Game_Enter() {}
void Login::SaveCloud() {}
void Login::LoadCloud() {}
void Login::SavePlayerScore() {}
void Login::GetTop50PlayersForStage() {}
void Login::GetMyRank() {}

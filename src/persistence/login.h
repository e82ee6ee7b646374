// The start screen and every online exchange: the guest account (which the game makes by itself),
// the sign-in, the score post every minute, the ranking copies for the ranking popup, and the cloud
// save. Requests go through the HttpClient seam and complete on the main loop; without a server
// (or while it cannot be reached) the game offers Enter and plays offline, retrying in the
// background.
//
// Words: Paenl = panel, passward = password. `My_Email` holds the account's login id (the
// server-made player id) and `My_passward` its secret; both are kept in the local save only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/object.h"
#include "platform/widgets.h"

// The start screen's states, in their saved-enumeration order.
enum class LoginMode : int { Enter = 0, Error = 1, Loading = 2, Login = 3 };

// The global ranking: entry i of each array is the i-th place returned.
struct Rank_inform {
  std::vector<int> Rank;  // from 1
  std::vector<std::string> Nickname;
  std::vector<int> Score;  // encoded gold
};

struct My_inform {
  int Rank = 0;   // 0 until known
  int Score = 0;  // 0 until known
};

// One row of the ranking popup: place (medal or badge), name and decoded score.
class Rank_Bar : public Component {
 public:
  Image* Panel_img = nullptr;
  std::array<Color, 2> colors{};  // 0: other players; 1: the player's own name
  TextLabel* EtcRank_txt = nullptr;
  TextLabel* Name_txt = nullptr;
  TextLabel* Score_txt = nullptr;
  std::array<GameObject*, 4> Rank_Img_objs{};  // medals of places 1, 2, 3; the plain badge

  void Reload(int Rank, const std::string& Name, int Score);
};

class Rank_Page;

class Login : public Component {
 public:
  Rank_inform Rank_inform_Global;
  My_inform myInform;
  std::string My_nickname;
  std::string My_Email;
  std::string My_passward;
  TextLabel* NickName_txt = nullptr;
  GameObject* Enter_obj = nullptr;
  GameObject* Error_obj = nullptr;
  GameObject* Loading_obj = nullptr;
  GameObject* Login_obj = nullptr;
  std::vector<Rank_Bar*> GlobarRank_bars;
  Rank_Bar* My_Rank_bar = nullptr;
  TextLabel* Rank_Status_txt = nullptr;  // the ranking popup's one-line status (offline)
  Rank_Page* Rank_pages = nullptr;       // the ranking popup's pager
  TextLabel* Offline_txt = nullptr;      // the start screen's note when playing without a server

  void Awake();

  void LoginPaenl_reload(LoginMode mode);
  void Backend_Register_Guest();
  void Backend_Login_Guest();
  void GetPlayerProfile(const std::string& playerId);
  void Game_Enter();
  void SaveCloud();
  void LoadCloud();
  void SavePlayerScore();
  void GetTop50PlayersForStage();
  void GetMyRank();
  void Rank_Panel_Open();
  void Rank_Panel_Close();
  void Rank_Panel_reload();

  // The start-up's last step, once the save is applied: signs in with the saved account, or
  // registers a new one when there is none.
  void Backend_Start();

  LoginMode mode() const { return mode_; }
  // Signed in now: player requests can be made.
  bool online() const { return !token_.empty(); }
  // The outcome of the last answered request, one line ("sign-in 200").
  const std::string& last() const { return last_; }
  // The cloud save's version this run last read or wrote.
  std::optional<long long> cloud_version() const { return cloud_version_; }
  // A request is about to follow one just answered (the sign-in after a registration, the
  // ranking after a score post): the exchange is not over yet.
  bool follow_up_pending() const { return follow_ups_ > 0; }

  // Retry delays in game seconds after a failure for want of a network or server.
  static constexpr float kFirstRetry = 5.f;
  static constexpr float kLongestRetry = 300.f;
  // While the ranking popup is open its copies are fetched again this often.
  static constexpr float kRankRefresh = 10.f;

 private:
  using Answer = std::function<void(const HttpResponse&)>;
  HttpClient* Http() const;
  void Send(HttpRequest request, std::string what, Answer done);
  // A request for the signed-in player; a token refused as expired or invalid signs in again
  // and the request is sent once more.
  void Player_Request(HttpRequest request, std::string what, Answer done, bool may_retry = true);
  void Sign_In(std::function<void(bool ok)> after);
  void Registered(const HttpResponse& r);
  void Play_Offline();
  void Schedule_Retry(bool register_again, const HttpResponse& r);
  void Offer_Enter();
  void Show_Loading();
  void Show_Name();
  void Alert(std::string_view text);
  void Put_Cloud();
  void Apply_Cloud(const HttpResponse& r);
  void Follow_Up(float seconds, void (Login::*fn)());
  void Refresh_Ranking();
  bool Ranking_Open() const;
  void Ranking_Arrived();

  LoginMode mode_ = LoginMode::Loading;
  std::string token_;  // kept in memory only: never saved, never shown
  std::string last_;
  std::optional<long long> cloud_version_;
  bool registering_ = false;
  std::vector<std::function<void(bool ok)>> sign_in_waiters_;
  bool entered_ = false;
  bool rank_refreshing_ = false;
  int follow_ups_ = 0;
  float retry_delay_ = 0.f;  // 0: no failure since the last success
  RoutineHandle retry_;
};

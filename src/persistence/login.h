// The start screen and every online exchange: the guest account (which the game makes by itself),
// the sign-in, the score post every minute, the ranking copies for the ranking popup, the cloud
// save and the account's move to another device. Requests go through the HttpClient seam and
// complete on the main loop; without a server (or while it cannot be reached) the game offers
// Enter and plays offline, retrying in the background.
//
// Nothing the server says loses the player's account or progress: a refused account is given up
// only when a second sign-in a while later is refused too, and is kept beside the save until a
// later sign-in with it works again; a cloud save names the version this device last loaded or
// saved, so another device's newer save is never overwritten unasked; a damaged cloud copy is
// refused whole; and whatever replaces this device's progress asks the player first.
//
// Words: Paenl = panel, passward = password. `My_Email` holds the account's login id (the
// server-made player id) and `My_passward` its secret; both are kept in the local save only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/online_state.h"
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

// What the player is asked before something replaces progress: a text and the buttons under it,
// in order. No text: nothing is asked.
struct Login_Question {
  std::string text;
  std::vector<std::string> choices;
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
  std::array<Color, 2> score_colors{Color(1.f), Color(1.f)};  // 0: a score; 1: a word instead

  void Reload(int Rank, const std::string& Name, int Score);
  // The player's own row while the server has not given its place (offline, or not asked yet):
  // the badge with a question mark, and `why` where the score would be, never a place of 0.
  void Place_Unknown(std::string_view why);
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
  TextLabel* Error_txt = nullptr;        // the error panel's reason

  void Awake();

  void LoginPaenl_reload(LoginMode mode);
  void Backend_Register_Guest();
  void Backend_Login_Guest();
  void GetPlayerProfile(const std::string& playerId);
  void Game_Enter();
  // The cloud buttons. Each returns the alert it refuses with at once (offline), empty once its
  // request is under way.
  std::string_view SaveCloud();
  std::string_view LoadCloud();
  void SavePlayerScore();
  void GetTop50PlayersForStage();
  void GetMyRank();
  void Rank_Panel_Open();
  void Rank_Panel_Close();
  void Rank_Panel_reload();

  // The start-up's last step, once the save is applied: signs in with the saved account, or
  // registers a new one when there is none.
  void Backend_Start();

  // The cloud-load button: asks first, since the load replaces this device's progress.
  void Ask_LoadCloud();

  // Account transfer, on the device the account leaves: saves the progress to the cloud (so the
  // new device receives it), then asks the server for a one-time code to show. Both requests
  // return the alert they refuse with at once (offline, a code not whole), empty once under way.
  std::string_view Transfer_Code_Request();
  // On the device the account comes to: the code as typed (12 characters of kTransferAlphabet),
  // then the transfer itself once the player has confirmed that this device's progress will be
  // replaced by the account's.
  void Transfer_Type(char c);
  void Transfer_Erase();
  std::string_view Transfer_Redeem();
  static constexpr std::string_view kTransferAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
  static constexpr size_t kTransferCodeLength = 12;
  // `code` without case, spaces and dashes, when it is 12 characters of the alphabet.
  static std::optional<std::string> TransferCode(std::string_view code);
  // "ABCD-EFGH-JKLM": the code in groups of four; also a partial code as typed.
  static std::string TransferCodeText(std::string_view code);
  static std::string TransferExpiryText(int seconds);

  // Chooses button `choice` (from 0) of the open question.
  void Answer(int choice);
  const Login_Question& question() const { return question_; }
  // Grows each time the question changes, for the view.
  int question_serial() const { return question_serial_; }

  LoginMode mode() const { return mode_; }
  // The start screen offers a way into the game: Enter, and Error as offline play.
  bool offers_entry() const { return mode_ == LoginMode::Enter || mode_ == LoginMode::Error; }
  // Signed in now: player requests can be made.
  bool online() const { return !token_.empty(); }
  // The outcome of the last answered request, one line ("sign-in 200").
  const std::string& last() const { return last_; }
  // The start screen's note to the player (why it plays offline, what happened to the account).
  const std::string& message() const { return message_; }
  // The cloud save version this device last loaded or saved: the one its next save replaces.
  std::optional<long long> cloud_version() const { return state_.cloud_version; }
  // The account kept aside after the server refused it, if any.
  const std::optional<Kept_Account>& kept_account() const { return state_.kept; }
  // The transfer code this device received, with its validity in seconds; "" when none.
  const std::string& transfer_code() const { return transfer_code_; }
  int transfer_expires_in() const { return transfer_expires_in_; }
  const std::string& transfer_entry() const { return transfer_entry_; }
  // A request is about to follow one just answered (the sign-in after a registration, the
  // ranking after a score post): the exchange is not over yet.
  bool follow_up_pending() const { return follow_ups_ > 0; }

  // Retry delays in game seconds after a failure for want of a network or server.
  static constexpr float kFirstRetry = 5.f;
  static constexpr float kLongestRetry = 300.f;
  // While the ranking popup is open its copies are fetched again this often.
  static constexpr float kRankRefresh = 10.f;
  // After a refused sign-in, the wait before the second one that confirms the refusal; it
  // doubles with each account given up, so a server that refuses everyone costs a registration
  // an hour at most, never a loop of them.
  static constexpr float kFirstConfirm = 30.f;
  static constexpr float kLongestConfirm = 3600.f;

 private:
  using Reply = std::function<void(const HttpResponse&)>;
  struct Choice {
    std::string label;
    std::function<void()> act;  // empty: the question closes and nothing happens
  };
  HttpClient* Http() const;
  void Send(HttpRequest request, std::string what, Reply done);
  // A request for the signed-in player; a token refused as expired or invalid signs in again
  // and the request is sent once more.
  void Player_Request(HttpRequest request, std::string what, Reply done, bool may_retry = true);
  void Sign_In(std::function<void(bool ok)> after);
  void Signed_In(const HttpResponse& r);
  void Refused();
  void Registered(const HttpResponse& r);
  void Try_Kept();
  void Restore_Kept(const Kept_Account& account, const std::string& token);
  void Play_Offline();
  void Schedule_Retry(bool register_again, const HttpResponse& r);
  void Offer_Enter();
  void Show_Loading();
  void Show_Name();
  void Set_Message(std::string text);
  void Alert(std::string_view text);
  void Ask(std::string text, std::vector<Choice> choices);
  void Put_Cloud(long long replaces, std::function<void()> after_saved);
  void Ask_Conflict(std::optional<long long> current, std::function<void()> after_saved);
  void Apply_Cloud(const HttpResponse& r);
  void Set_Cloud_Version(std::optional<long long> version);
  bool Write_State();
  void Request_Transfer_Code();
  void Redeem(const std::string& code);
  void Adopt_Transferred(const std::string& id, const std::string& secret, const std::string& name);
  void Follow_Up(float seconds, void (Login::*fn)());
  void Refresh_Ranking();
  bool Ranking_Open() const;
  void Ranking_Arrived();

  LoginMode mode_ = LoginMode::Loading;
  std::string token_;  // kept in memory only: never saved, never shown
  std::string last_;
  std::string message_;
  OnlineState state_;  // mirrors the file beside the save
  bool registering_ = false;
  bool restoring_ = false;
  bool load_after_sign_in_ = false;  // a transferred account's cloud save is still to come
  std::vector<std::function<void(bool ok)>> sign_in_waiters_;
  bool entered_ = false;
  bool rank_refreshing_ = false;
  int follow_ups_ = 0;
  float retry_delay_ = 0.f;    // 0: no failure since the last success
  int refusals_ = 0;           // refused sign-ins of this account in a row
  float confirm_delay_ = 0.f;  // 0: no account given up since the last success
  bool replacing_ = false;     // the registration under way replaces a refused account
  RoutineHandle retry_;
  Login_Question question_;
  std::vector<Choice> choices_;
  int question_serial_ = 0;
  std::string transfer_code_;
  int transfer_expires_in_ = 0;
  std::string transfer_entry_;
};

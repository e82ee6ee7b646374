#include "persistence/login.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <utility>

#include "core/gamemanager.h"
#include "core/script_manager.h"
#include "persistence/save_system.h"
#include "platform/json.h"
#include "ui/popups.h"
#include "ui/ranking_view.h"
#include "ui/ui_manager.h"
#include "world/mine_manager.h"

namespace {

constexpr const char* kPlayingOffline = "오프라인으로 플레이합니다";
constexpr const char* kRankingOffline = "오프라인: 서버에 연결할 수 없습니다";
constexpr const char* kHudOffline = "오프라인";
constexpr const char* kPlaceUnknown = "순위 알 수 없음";
constexpr const char* kPlaceAsked = "순위 확인 중";
constexpr const char* kCloudOffline = "오프라인: 클라우드를 사용할 수 없습니다";
constexpr const char* kCloudSaved = "클라우드에 저장했습니다";
constexpr const char* kCloudConflict = "다른 기기에서 더 최근에 저장했습니다. 먼저 불러오세요.";
constexpr const char* kCloudLoaded = "클라우드에서 불러왔습니다";
constexpr const char* kCloudEmpty = "클라우드 저장이 없습니다";
constexpr const char* kCloudDamaged = "클라우드 저장이 손상되어 불러오지 못했습니다";
constexpr const char* kCloudTooLarge = "저장 데이터가 너무 커서 클라우드에 저장하지 못했습니다";
constexpr const char* kCloudRefused = "클라우드에 저장하지 못했습니다";
constexpr const char* kAskCloudLoad = "클라우드 저장을 불러오면 이 기기의 진행이 바뀝니다";
constexpr const char* kAskConflict =
    "다른 기기에서 더 최근에 저장했습니다. 불러오면 이 기기의 진행이 바뀌고, 덮어쓰면 다른 "
    "기기의 진행이 사라집니다";
constexpr const char* kAskOverwrite = "다른 기기의 저장을 덮어쓸까요? 그 기기의 진행은 사라집니다";
constexpr const char* kAccountUnconfirmed =
    "서버가 계정을 확인하지 못했습니다. 잠시 후 다시 확인합니다";
constexpr const char* kAccountReplaced =
    "서버에서 이전 계정을 찾지 못해 새 계정을 만들었습니다. 이전 계정은 이 기기에 보관합니다";
constexpr const char* kAccountNotKept =
    "계정을 이 기기에 보관하지 못해 새 계정을 만들지 않았습니다";
constexpr const char* kAccountRestored = "이전 계정을 다시 찾았습니다";
constexpr const char* kRegisterFailed = "서버가 계정을 만들지 못했습니다. 잠시 후 다시 시도합니다";
constexpr const char* kTransferOffline = "오프라인: 계정을 이전할 수 없습니다";
constexpr const char* kTransferFailed = "계정을 이전하지 못했습니다";
constexpr const char* kTransferBadCode = "코드는 12자리입니다. 다시 확인해 주세요";
constexpr const char* kTransferUnknown =
    "코드를 찾을 수 없습니다. 이미 사용했거나 잘못된 코드입니다";
constexpr const char* kTransferExpired = "코드의 유효 시간이 지났습니다. 새 코드를 받아 주세요";
constexpr const char* kTransferLimited = "시도가 너무 많습니다. 잠시 후 다시 시도해 주세요";
constexpr const char* kTransferDone = "계정을 이전했습니다";
constexpr const char* kAskTransfer =
    "계정을 이전하면 이 기기의 진행이 계정의 진행으로 바뀝니다. 이전할까요?";
constexpr const char* kLoad = "불러오기";
constexpr const char* kOverwrite = "덮어쓰기";
constexpr const char* kTransfer = "이전하기";
constexpr const char* kCancel = "취소";

// Both the count asked of the server and the cap on entries kept from its answer.
constexpr int kTopCount = 50;

// The server could not be reached or could not serve now: worth trying again later. Anything
// else is a refusal that the same request would meet again.
bool Unreachable(const HttpResponse& r) {
  return r.status == 0 || r.status >= 500 || r.status == 429;
}

// With exceptions off, a malformed body gives a discarded value that is no object, so the readers
// below see its members as missing.
Json Body(const HttpResponse& r) { return Json::parse(r.body, nullptr, false); }

// The error code of a refusal, or "" when the answer carries none.
std::string Code(const HttpResponse& r) {
  if (r.ok() || !r.answered()) return {};
  Json j = Body(r);
  if (j.is_object() && j.contains("code") && j["code"].is_string()) return j["code"];
  return {};
}

// Members read without exceptions: nothing when missing or of another type.
const std::string* Text(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

std::optional<long long> Whole(const Json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  // Past LLONG_MAX an unsigned value would come out negative when read as signed.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > LLONG_MAX) return std::nullopt;
  return it->get<long long>();
}

// A score or a place as the game holds them: a 32-bit int, never negative.
std::optional<int> Count(const Json& j, const char* key) {
  std::optional<long long> v = Whole(j, key);
  if (!v || *v < 0 || *v > INT_MAX) return std::nullopt;
  return int(*v);
}

// Builds lines such as "sign-in 401 bad_credentials", or "register offline: no answer" when
// nothing came back and no error was given.
std::string Outcome(const std::string& what, const HttpResponse& r) {
  if (!r.answered()) return what + " offline: " + (r.error.empty() ? "no answer" : r.error);
  std::string code = Code(r);
  return what + " " + std::to_string(r.status) + (code.empty() ? "" : " " + code);
}

// The whole seconds of a Retry-After header, or 0.
float RetryAfter(const HttpResponse& r) {
  const std::string* h = r.Header("retry-after");
  if (!h) return 0.f;
  int s = 0;
  auto [end, ec] = std::from_chars(h->data(), h->data() + h->size(), s);
  // The whole header must be a positive number: "120" gives 120, while the date form of
  // Retry-After fails to parse and counts as 0.
  return ec == std::errc() && end == h->data() + h->size() && s > 0 ? float(s) : 0.f;
}

// The version in an ETag such as "7" (quotes included).
std::optional<long long> TagVersion(const HttpResponse& r) {
  const std::string* h = r.Header("etag");
  if (!h) return std::nullopt;
  std::string_view t = *h;
  // "7" in quotes becomes 7; a weak tag, W/"7", keeps its prefix and is refused by the parse.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  long long v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty() || v < 0) return std::nullopt;
  return v;
}

HttpRequest Request(std::string method, std::string path, std::string body = {}) {
  HttpRequest req;
  req.method = std::move(method);
  req.path = std::move(path);
  req.body = std::move(body);
  return req;
}

}  // namespace

void Login::Awake() { Registry(*this).login = this; }

HttpClient* Login::Http() const { return Registry(*this).http; }

void Login::LoginPaenl_reload(LoginMode mode) {
  mode_ = mode;
  if (Error_obj) Error_obj->SetActive(mode == LoginMode::Error);
  if (Loading_obj) Loading_obj->SetActive(mode == LoginMode::Loading);
  if (Enter_obj) Enter_obj->SetActive(mode == LoginMode::Enter);
  if (Login_obj) Login_obj->SetActive(mode == LoginMode::Login);
}

void Login::Backend_Start() {
  if (SaveSystem* saves = Registry(*this).saves) state_ = OnlineState::Read(saves->OnlineFile());
  // A record without both credentials (a first run, a copy that lost its secret) has no account
  // to sign in to.
  if (My_Email.empty() || My_passward.empty()) {
    Backend_Register_Guest();
  } else {
    Backend_Login_Guest();
  }
}

void Login::Backend_Register_Guest() {
  if (!Http()) {
    last_ = "register offline: no server configured";
    Play_Offline();
    return;
  }
  // A retry and a refused sign-in can both lead here; a second request in flight would ask for a
  // second account.
  if (registering_) return;
  registering_ = true;
  Show_Loading();
  Send(Request("POST", "/v1/guests", "{}"), "register", [this](const HttpResponse& r) {
    // Lowered on failure too, or later retries would stop at the guard above.
    registering_ = false;
    Registered(r);
  });
}

void Login::Registered(const HttpResponse& r) {
  Json j = Body(r);
  const std::string* id = Text(j, "player_id");
  const std::string* secret = Text(j, "secret");
  const std::string* name = Text(j, "display_name");
  if (r.ok() && id && secret && name && !id->empty() && !secret->empty()) {
    My_nickname = *name;
    My_Email = *id;
    My_passward = *secret;
    retry_delay_ = 0.f;
    // The cloud version known belonged to the account just replaced.
    Set_Cloud_Version(std::nullopt);
    // The secret is shown only once: a crash before the next autosave must not lose the account.
    SaveGame(Registry(*this));
    if (replacing_) {
      replacing_ = false;
      Alert(kAccountReplaced);
      Set_Message(kAccountReplaced);
    }
    Show_Name();
    Show_Loading();
    Follow_Up(0.4f, &Login::Backend_Login_Guest);
    return;
  }
  if (Unreachable(r)) {
    Play_Offline();
  } else if (mode_ != LoginMode::Enter) {
    // Offline play already offered stays offered; otherwise the player sees why nothing starts,
    // and the error panel offers offline play.
    Set_Message(kRegisterFailed);
    LoginPaenl_reload(LoginMode::Error);
    // Hosts without a start screen take its way in at once, as they take Enter.
    if (!entered_ && !Registry(*this).start_screen) Game_Enter();
  }
  Schedule_Retry(true, r);
}

void Login::Backend_Login_Guest() {
  if (!Http()) {
    last_ = "sign-in offline: no server configured";
    Play_Offline();
    return;
  }
  if (My_Email.empty() || My_passward.empty()) {
    Backend_Register_Guest();
    return;
  }
  Show_Loading();
  Sign_In([](bool) {});
}

void Login::Sign_In(std::function<void(bool ok)> after) {
  sign_in_waiters_.push_back(std::move(after));
  if (sign_in_waiters_.size() > 1) return;  // one sign-in at a time; its outcome serves all
  Json body = {{"player_id", My_Email}, {"secret", My_passward}};
  Send(Request("POST", "/v1/sessions", body.dump()), "sign-in", [this](const HttpResponse& r) {
    Signed_In(r);
    std::vector<std::function<void(bool)>> waiters = std::move(sign_in_waiters_);
    sign_in_waiters_.clear();
    for (auto& w : waiters) w(online());
  });
}

void Login::Signed_In(const HttpResponse& r) {
  Json j = Body(r);
  const std::string* token = r.status == 200 ? Text(j, "token") : nullptr;
  if (!token || token->empty()) {
    token_.clear();
    if (Code(r) == "bad_credentials") {
      Refused();
    } else {
      Play_Offline();
      Schedule_Retry(false, r);
    }
    return;
  }
  token_ = *token;
  retry_delay_ = 0.f;
  refusals_ = 0;
  confirm_delay_ = 0.f;
  CancelRoutine(retry_);
  if (message_ == kPlayingOffline || message_ == kAccountUnconfirmed) Set_Message("");
  const std::string* id = Text(j, "player_id");
  GetPlayerProfile(id ? *id : My_Email);
  Offer_Enter();
  Show_Name();
  if (load_after_sign_in_) {
    load_after_sign_in_ = false;
    LoadCloud();
  }
  Try_Kept();
}

// The server does not know this account. One refusal may be a server's passing fault (one
// restored without its key file, or started on an empty directory, refuses everyone until it is
// put right), so it is asked again a while later; only a second refusal gives the account up,
// and then it is kept beside the save before a new one replaces it.
void Login::Refused() {
  Play_Offline();
  Set_Message(kAccountUnconfirmed);
  CancelRoutine(retry_);
  // The account kept aside may be the one this server knows (a server put right again refuses
  // the account made while it was wrong).
  Try_Kept();
  if (++refusals_ < 2) {
    if (confirm_delay_ == 0.f) confirm_delay_ = kFirstConfirm;
    retry_ = Invoke(confirm_delay_, [this] { Backend_Login_Guest(); });
    return;
  }
  refusals_ = 0;
  confirm_delay_ = std::min(confirm_delay_ * 2.f, kLongestConfirm);
  if (!state_.kept) {
    state_.kept = Kept_Account{My_nickname, My_Email, My_passward};
    if (!Write_State()) {
      // Nowhere to keep it: the account stays in the save, and is asked for again later.
      state_.kept.reset();
      Set_Message(kAccountNotKept);
      retry_ = Invoke(confirm_delay_, [this] { Backend_Login_Guest(); });
      return;
    }
  }
  replacing_ = true;
  Backend_Register_Guest();
}

// A later sign-in with the kept account that works gives it back: the account the player had.
void Login::Try_Kept() {
  if (!state_.kept || restoring_ || !Http()) return;
  if (state_.kept->My_Email == My_Email) {
    state_.kept.reset();
    Write_State();
    return;
  }
  restoring_ = true;
  Kept_Account kept = *state_.kept;
  Json body = {{"player_id", kept.My_Email}, {"secret", kept.My_passward}};
  Send(Request("POST", "/v1/sessions", body.dump()), "kept sign-in",
       [this, kept](const HttpResponse& r) {
         restoring_ = false;
         Json j = Body(r);
         const std::string* token = r.status == 200 ? Text(j, "token") : nullptr;
         // Still refused, or no answer: kept for a later sign-in.
         if (token && !token->empty() && state_.kept == kept) Restore_Kept(kept, *token);
       });
}

void Login::Restore_Kept(const Kept_Account& account, const std::string& token) {
  My_nickname = account.My_nickname;
  My_Email = account.My_Email;
  My_passward = account.My_passward;
  token_ = token;
  CancelRoutine(retry_);  // a confirmation of the account it replaces is no longer wanted
  refusals_ = 0;
  confirm_delay_ = 0.f;
  retry_delay_ = 0.f;
  // The cloud version known belonged to the account it replaced.
  state_.kept.reset();
  state_.cloud_version.reset();
  Write_State();
  SaveGame(Registry(*this));
  Alert(kAccountRestored);
  Set_Message("");
  Show_Name();
  Offer_Enter();
  GetPlayerProfile(My_Email);
}

void Login::GetPlayerProfile(const std::string& playerId) {
  Player_Request(Request("GET", "/v1/profile"), "profile", [this, playerId](const HttpResponse& r) {
    if (!r.ok()) return;
    Json j = Body(r);
    const std::string* id = Text(j, "player_id");
    const std::string* name = Text(j, "display_name");
    if (!name || (id && *id != playerId)) return;
    My_nickname = *name;
    Show_Name();
  });
}

void Login::Game_Enter() {
  if (!offers_entry()) return;
  if (mode_ == LoginMode::Error) {
    // The error panel's way in: offline play, with the server tried again in the background.
    LoginPaenl_reload(LoginMode::Enter);
    Set_Message(kPlayingOffline);
  }
  Script_manager& game = Registry(*this);
  game.mine_m->Game_Enter(0);
  if (!entered_) {
    // Once per run: pressing Enter again after a cloud load must not start a second loop.
    entered_ = true;
    InvokeRepeating(1.f, 60.f, [this] { SavePlayerScore(); });
    game.gamemanager->Save_Start();
  }
  Show_Name();
}

void Login::SavePlayerScore() {
  if (!online()) return;  // nothing to post to; the next minute tries again
  Json body = {{"name", "Gold"}, {"value", Registry(*this).gamemanager->Get_ALL_Gold()}};
  Player_Request(Request("POST", "/v1/stats", body.dump()), "score", [this](const HttpResponse& r) {
    if (r.ok()) Follow_Up(1.5f, &Login::Refresh_Ranking);
  });
}

void Login::Refresh_Ranking() {
  GetTop50PlayersForStage();
  GetMyRank();
}

void Login::GetTop50PlayersForStage() {
  if (!online()) return;
  std::string path = "/v1/leaderboards/Gold?start=0&count=" + std::to_string(kTopCount);
  Player_Request(Request("GET", path), "leaderboard", [this](const HttpResponse& r) {
    if (!r.ok()) return;
    Json j = Body(r);
    if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return;
    Rank_inform fresh;
    for (const Json& e : j["entries"]) {
      if (int(fresh.Rank.size()) == kTopCount) break;
      std::optional<int> position = Count(e, "position");
      const std::string* name = Text(e, "display_name");
      std::optional<int> value = Count(e, "value");
      // A damaged answer leaves the previous copy whole rather than half replaced.
      if (!position || *position == INT_MAX || !name || !value) return;
      fresh.Rank.push_back(*position + 1);
      fresh.Nickname.push_back(*name);
      fresh.Score.push_back(*value);
    }
    Rank_inform_Global = std::move(fresh);
    Ranking_Arrived();
  });
}

void Login::GetMyRank() {
  if (!online()) return;
  Player_Request(Request("GET", "/v1/stats"), "stats", [this](const HttpResponse& r) {
    if (!r.ok()) return;
    Json j = Body(r);
    if (j.is_object() && j.contains("stats") && j["stats"].is_array()) {
      for (const Json& s : j["stats"]) {
        const std::string* name = Text(s, "name");
        std::optional<int> value = Count(s, "value");
        if (name && *name == "Gold" && value) myInform.Score = *value;
      }
      Ranking_Arrived();
    }
    Player_Request(Request("GET", "/v1/leaderboards/Gold/around-me?count=1"), "around-me",
                   [this](const HttpResponse& a) {
                     if (!a.ok()) return;
                     Json k = Body(a);
                     if (!k.is_object() || !k.contains("entries") || !k["entries"].is_array() ||
                         k["entries"].empty()) {
                       return;
                     }
                     std::optional<int> position = Count(k["entries"][0], "position");
                     if (position && *position < INT_MAX) myInform.Rank = *position + 1;
                     Ranking_Arrived();
                   });
  });
}

void Login::Rank_Panel_Open() {
  Rank_Panel_reload();
  Registry(*this).ui_m->ShowPopup(GameMode::Mine, popup::Ranking);
  // Fresh copies now and while it stays open, not only after the minute's post: opened soon
  // after signing in it would show nothing but the player's own row.
  Refresh_Ranking();
  if (!rank_refreshing_) {
    rank_refreshing_ = true;
    InvokeRepeating(kRankRefresh, kRankRefresh, [this] {
      if (Ranking_Open()) Refresh_Ranking();
    });
  }
}

bool Login::Ranking_Open() const {
  return Registry(*this).ui_m->IsPopupOpen(GameMode::Mine, popup::Ranking);
}

// An answer changed the copies: an open popup shows them at once, its pages counted again.
void Login::Ranking_Arrived() {
  if (!Ranking_Open()) return;
  Rank_Panel_reload();
  if (Rank_pages) Rank_pages->Page_reload(Rank_pages->page);
}

void Login::Rank_Panel_Close() { Registry(*this).ui_m->ClosePopup(GameMode::Mine, popup::Ranking); }

void Login::Rank_Panel_reload() {
  if (My_Rank_bar) {
    My_Rank_bar->Reload(myInform.Rank, My_nickname, myInform.Score);
    if (myInform.Rank <= 0) My_Rank_bar->Place_Unknown(online() ? kPlaceAsked : kPlaceUnknown);
  }
  const Rank_inform& top = Rank_inform_Global;
  for (size_t i = 0; i < GlobarRank_bars.size(); i++) {
    Rank_Bar* bar = GlobarRank_bars[i];
    if (!bar) continue;
    if (i < top.Rank.size()) {
      bar->gameObject()->SetActive(true);
      bar->Reload(top.Rank[i], top.Nickname[i], top.Score[i]);
    } else {
      bar->gameObject()->SetActive(false);
    }
  }
  if (Rank_Status_txt) Rank_Status_txt->SetText(online() ? "" : kRankingOffline);
}

// --- the cloud save ----------------------------------------------------------------------------

std::string_view Login::SaveCloud() {
  if (!online()) {
    Alert(kCloudOffline);
    return kCloudOffline;
  }
  // The write names the version this device last loaded or saved (0: none yet), never the
  // server's current one: a newer save from another device is then refused, not overwritten.
  Put_Cloud(state_.cloud_version.value_or(0), {});
  return {};
}

void Login::Put_Cloud(long long replaces, std::function<void()> after_saved) {
  SaveData record = SaveData::Capture(Registry(*this));
  record.My_passward.clear();  // the cloud copy never carries the secret
  HttpRequest req = Request("PUT", "/v1/saves/mysave", record.ToText());
  req.content_type = "application/octet-stream";
  req.headers.emplace_back("If-Match", "\"" + std::to_string(replaces) + "\"");
  Player_Request(std::move(req), "cloud save", [this, after_saved](const HttpResponse& r) {
    std::optional<long long> version = Whole(Body(r), "version");
    if (r.ok() && version && *version >= 0) {
      Set_Cloud_Version(*version);
      Alert(kCloudSaved);
      if (after_saved) after_saved();
    } else if (r.status == 409) {
      Alert(kCloudConflict);
      Ask_Conflict(Whole(Body(r), "current_version"), after_saved);
    } else if (r.status == 413) {
      Alert(kCloudTooLarge);
    } else if (Unreachable(r)) {
      Alert(kCloudOffline);
    } else {
      Alert(kCloudRefused);
    }
  });
}

// Another device saved since this one last loaded or saved: load that save first, or overwrite it
// once the player has confirmed that its progress goes.
void Login::Ask_Conflict(std::optional<long long> current, std::function<void()> after_saved) {
  std::vector<Choice> choices = {{kLoad, [this] { LoadCloud(); }}};
  if (current && *current >= 0) {
    long long replaces = *current;
    choices.push_back(
        {kOverwrite, [this, replaces, after_saved] {
           Ask(kAskOverwrite,
               {{kOverwrite, [this, replaces, after_saved] { Put_Cloud(replaces, after_saved); }},
                {kCancel, {}}});
         }});
  }
  choices.push_back({kCancel, {}});
  Ask(kAskConflict, std::move(choices));
}

void Login::Ask_LoadCloud() {
  Ask(kAskCloudLoad, {{kLoad, [this] { LoadCloud(); }}, {kCancel, {}}});
}

std::string_view Login::LoadCloud() {
  if (!online()) {
    Alert(kCloudOffline);
    Offer_Enter();
    return kCloudOffline;
  }
  Player_Request(Request("GET", "/v1/saves/mysave"), "cloud load", [this](const HttpResponse& r) {
    Apply_Cloud(r);
    Offer_Enter();
  });
  return {};
}

void Login::Apply_Cloud(const HttpResponse& r) {
  if (r.status == 404) {
    if (Code(r) == "no_save") Set_Cloud_Version(0);
    Alert(kCloudEmpty);
    return;
  }
  if (!r.ok()) {
    Alert(kCloudOffline);
    return;
  }
  Script_manager& game = Registry(*this);
  // The same rule as the save file: a copy with any damaged member is refused whole, and nothing
  // of this device changes (not even the version it knows).
  std::vector<std::string> problems;
  std::optional<SaveData> record = SaveData::FromText(r.body, SaveData::Capture(game), &problems);
  if (!record || !problems.empty()) {
    Alert(kCloudDamaged);
    return;
  }
  // This device keeps its own account: the copy has no secret, and it may be another's.
  record->My_nickname = My_nickname;
  record->My_Email = My_Email;
  record->My_passward = My_passward;
  LoadData::Load(game, record);
  LoadData::RefreshViews(game);
  // On disk before the version that names it: a crash between the two must not leave this
  // device claiming a version whose progress it no longer holds.
  SaveGame(game);
  Set_Cloud_Version(TagVersion(r));
  Alert(kCloudLoaded);
}

void Login::Set_Cloud_Version(std::optional<long long> version) {
  if (state_.cloud_version == version) return;
  state_.cloud_version = version;
  Write_State();
}

bool Login::Write_State() {
  SaveSystem* saves = Registry(*this).saves;
  return saves && state_.Write(saves->OnlineFile());
}

// --- account transfer --------------------------------------------------------------------------

std::optional<std::string> Login::TransferCode(std::string_view code) {
  std::string clean;
  for (char c : code) {
    if (c == ' ' || c == '-') continue;
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (kTransferAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    clean += c;
  }
  if (clean.size() != kTransferCodeLength) return std::nullopt;
  return clean;
}

std::string Login::TransferCodeText(std::string_view code) {
  std::string out;
  for (size_t i = 0; i < code.size(); i++) {
    if (i > 0 && i % 4 == 0) out += '-';
    out += code[i];
  }
  return out;
}

std::string Login::TransferExpiryText(int seconds) {
  if (seconds >= 3600) return std::to_string(seconds / 3600) + "시간 동안 쓸 수 있습니다";
  return std::to_string(std::max(1, seconds / 60)) + "분 동안 쓸 수 있습니다";
}

std::string_view Login::Transfer_Code_Request() {
  if (!online()) {
    Alert(kTransferOffline);
    return kTransferOffline;
  }
  // The new device receives the account's cloud save: this device's progress goes there first.
  Put_Cloud(state_.cloud_version.value_or(0), [this] { Request_Transfer_Code(); });
  return {};
}

void Login::Request_Transfer_Code() {
  Player_Request(Request("POST", "/v1/transfer-codes", "{}"), "transfer code",
                 [this](const HttpResponse& r) {
                   Json j = Body(r);
                   const std::string* code = Text(j, "code");
                   std::optional<int> expires = Count(j, "expires_in");
                   std::optional<std::string> clean = code ? TransferCode(*code) : std::nullopt;
                   if (r.status == 201 && clean && expires) {
                     transfer_code_ = TransferCodeText(*clean);
                     transfer_expires_in_ = *expires;
                   } else if (r.status == 429) {
                     Alert(kTransferLimited);
                   } else {
                     Alert(Unreachable(r) ? kTransferOffline : kTransferFailed);
                   }
                 });
}

void Login::Transfer_Type(char c) {
  c = char(std::toupper(static_cast<unsigned char>(c)));
  if (transfer_entry_.size() < kTransferCodeLength &&
      kTransferAlphabet.find(c) != std::string_view::npos)
    transfer_entry_ += c;
}

void Login::Transfer_Erase() {
  if (!transfer_entry_.empty()) transfer_entry_.pop_back();
}

std::string_view Login::Transfer_Redeem() {
  std::optional<std::string> code = TransferCode(transfer_entry_);
  const char* refusal = !code ? kTransferBadCode : !Http() ? kTransferOffline : nullptr;
  if (refusal) {
    Alert(refusal);
    return refusal;
  }
  std::string c = *code;
  Ask(kAskTransfer, {{kTransfer, [this, c] { Redeem(c); }}, {kCancel, {}}});
  return {};
}

void Login::Redeem(const std::string& code) {
  Json body = {{"code", code}};
  Send(Request("POST", "/v1/transfers", body.dump()), "transfer", [this](const HttpResponse& r) {
    Json j = Body(r);
    const std::string* id = Text(j, "player_id");
    const std::string* secret = Text(j, "secret");
    const std::string* name = Text(j, "display_name");
    if (r.status == 200 && id && secret && name && !id->empty() && !secret->empty()) {
      Adopt_Transferred(*id, *secret, *name);
      return;
    }
    std::string code = Code(r);
    if (code == "unknown_code") {
      Alert(kTransferUnknown);
    } else if (code == "code_expired") {
      Alert(kTransferExpired);
    } else if (code == "bad_request") {
      Alert(kTransferBadCode);
    } else if (r.status == 429) {
      Alert(kTransferLimited);
    } else {
      Alert(Unreachable(r) ? kTransferOffline : kTransferFailed);
    }
  });
}

// The account is this device's from now on, as a guest's is: its id and new secret are saved at
// once (the secret is shown only this once), then the game signs in and takes the account's cloud
// save, which the player agreed would replace this device's progress.
void Login::Adopt_Transferred(const std::string& id, const std::string& secret,
                              const std::string& name) {
  My_Email = id;
  My_passward = secret;
  My_nickname = name;
  token_.clear();
  transfer_entry_.clear();
  transfer_code_.clear();
  // An account kept aside would be restored over the one the player chose.
  state_.kept.reset();
  state_.cloud_version.reset();
  Write_State();
  refusals_ = 0;
  SaveGame(Registry(*this));
  Alert(kTransferDone);
  Set_Message("");
  Show_Name();
  load_after_sign_in_ = true;
  Sign_In([](bool) {});
}

// --- questions ---------------------------------------------------------------------------------

void Login::Ask(std::string text, std::vector<Choice> choices) {
  question_.text = std::move(text);
  question_.choices.clear();
  for (const Choice& c : choices) question_.choices.push_back(c.label);
  choices_ = std::move(choices);
  question_serial_++;
}

void Login::Answer(int choice) {
  if (choice < 0 || choice >= int(choices_.size())) return;
  std::function<void()> act = std::move(choices_[size_t(choice)].act);
  question_ = {};
  choices_.clear();
  question_serial_++;
  if (act) act();  // it may ask the next question
}

// --- requests ----------------------------------------------------------------------------------

void Login::Send(HttpRequest request, std::string what, Reply done) {
  Http()->Send(std::move(request),
               [this, what = std::move(what), done = std::move(done)](const HttpResponse& r) {
                 last_ = Outcome(what, r);
                 done(r);
               });
}

void Login::Player_Request(HttpRequest request, std::string what, Reply done, bool may_retry) {
  if (!online() || !Http()) {
    HttpResponse none;
    none.error = "not signed in";
    done(none);
    return;
  }
  HttpRequest sent = request;
  sent.headers.emplace_back("Authorization", "Bearer " + token_);
  Send(std::move(sent), what,
       [this, request = std::move(request), what, done = std::move(done),
        may_retry](const HttpResponse& r) {
         std::string code = Code(r);
         bool stale = code == "token_expired" || code == "token_invalid" || code == "token_missing";
         if (r.status != 401 || !stale || !may_retry) {
           done(r);
           return;
         }
         Sign_In([this, request, what, done, r](bool ok) {
           if (ok) {
             Player_Request(request, what, done, false);
           } else {
             done(r);
           }
         });
       });
}

void Login::Play_Offline() {
  token_.clear();
  if (message_.empty()) Set_Message(kPlayingOffline);
  Offer_Enter();
  Show_Name();
}

void Login::Schedule_Retry(bool register_again, const HttpResponse& r) {
  // Successive failures wait 5, 10, 20, 40, 80, 160 and then 300 seconds.
  retry_delay_ = retry_delay_ == 0.f ? kFirstRetry : std::min(retry_delay_ * 2.f, kLongestRetry);
  // Retry-After can lengthen this wait, up to the cap, but not the stored delay: at 10 seconds
  // with a header of 60 it waits 60, and the next step is still 20.
  float wait = std::min(std::max(retry_delay_, RetryAfter(r)), kLongestRetry);
  // Keeps a single retry outstanding: the new one replaces the old.
  CancelRoutine(retry_);
  if (register_again) {
    retry_ = Invoke(wait, [this] { Backend_Register_Guest(); });
  } else {
    retry_ = Invoke(wait, [this] { Backend_Login_Guest(); });
  }
}

void Login::Offer_Enter() {
  // Must come first: Game_Enter() returns unless the mode is Enter.
  LoginPaenl_reload(LoginMode::Enter);
  // Hosts without a start screen (the headless runner, the tests) enter by themselves.
  if (!entered_ && !Registry(*this).start_screen) Game_Enter();
}

void Login::Show_Loading() {
  // Offline play once offered stays offered while the server is tried in the background.
  if (mode_ != LoginMode::Enter) LoginPaenl_reload(LoginMode::Loading);
}

// The name stands for the account the game is signed in with; without one it says offline.
void Login::Show_Name() {
  if (entered_ && NickName_txt) NickName_txt->SetText(online() ? My_nickname : kHudOffline);
}

void Login::Set_Message(std::string text) {
  message_ = std::move(text);
  if (Offline_txt) Offline_txt->SetText(message_);
  if (Error_txt && !message_.empty()) Error_txt->SetText(message_);
}

void Login::Alert(std::string_view text) { Registry(*this).ui_m->Alert(text); }

void Login::Follow_Up(float seconds, void (Login::*fn)()) {
  follow_ups_++;
  Invoke(seconds, [this, fn] {
    // Lowered before the call, so a step that schedules another follow-up leaves only that one
    // counted.
    follow_ups_--;
    (this->*fn)();
  });
}

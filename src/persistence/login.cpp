#include "persistence/login.h"

#include <algorithm>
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
constexpr const char* kCloudOffline = "오프라인: 클라우드를 사용할 수 없습니다";
constexpr const char* kCloudSaved = "클라우드에 저장했습니다";
constexpr const char* kCloudConflict = "다른 기기에서 더 최근에 저장했습니다. 먼저 불러오세요.";
constexpr const char* kCloudLoaded = "클라우드에서 불러왔습니다";
constexpr const char* kCloudEmpty = "클라우드 저장이 없습니다";
constexpr const char* kCloudDamaged = "클라우드 저장이 손상되어 불러오지 못했습니다";

constexpr int kTopCount = 50;

// The server could not be reached or could not serve now: worth trying again later. Anything
// else is a refusal that the same request would meet again.
bool Unreachable(const HttpResponse& r) {
  return r.status == 0 || r.status >= 500 || r.status == 429;
}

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
  if (it->is_number_unsigned() && it->get<unsigned long long>() > LLONG_MAX) return std::nullopt;
  return it->get<long long>();
}

// A score or a place as the game holds them: a 32-bit int, never negative.
std::optional<int> Count(const Json& j, const char* key) {
  std::optional<long long> v = Whole(j, key);
  if (!v || *v < 0 || *v > INT_MAX) return std::nullopt;
  return int(*v);
}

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
  return ec == std::errc() && end == h->data() + h->size() && s > 0 ? float(s) : 0.f;
}

// The version in an ETag such as "7" (quotes included).
std::optional<long long> TagVersion(const HttpResponse& r) {
  const std::string* h = r.Header("etag");
  if (!h) return std::nullopt;
  std::string_view t = *h;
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
  if (registering_) return;
  registering_ = true;
  Show_Loading();
  Send(Request("POST", "/v1/guests", "{}"), "register", [this](const HttpResponse& r) {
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
    // The secret is shown only once: a crash before the next autosave must not lose the account.
    SaveGame(Registry(*this));
    Show_Name();
    Show_Loading();
    Follow_Up(0.4f, &Login::Backend_Login_Guest);
    return;
  }
  if (Unreachable(r)) {
    Play_Offline();
  } else if (mode_ != LoginMode::Enter) {
    // Offline play already offered stays offered; otherwise the player sees why nothing starts.
    LoginPaenl_reload(LoginMode::Error);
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
    Json j = Body(r);
    const std::string* token = r.status == 200 ? Text(j, "token") : nullptr;
    bool ok = token && !token->empty();
    if (ok) {
      token_ = *token;
      retry_delay_ = 0.f;
      CancelRoutine(retry_);
      if (Offline_txt) Offline_txt->SetText("");
      const std::string* id = Text(j, "player_id");
      GetPlayerProfile(id ? *id : My_Email);
      Offer_Enter();
      Show_Name();
    } else {
      token_.clear();
      Show_Name();
      if (Code(r) == "bad_credentials") {
        // The server does not know this account: a fresh one replaces it in the next save.
        Backend_Register_Guest();
      } else {
        Play_Offline();
        Schedule_Retry(false, r);
      }
    }
    std::vector<std::function<void(bool)>> waiters = std::move(sign_in_waiters_);
    sign_in_waiters_.clear();
    for (auto& w : waiters) w(ok);
  });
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
  if (mode_ != LoginMode::Enter) return;  // only Enter offers the way in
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
  if (My_Rank_bar) My_Rank_bar->Reload(myInform.Rank, My_nickname, myInform.Score);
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

void Login::SaveCloud() {
  if (!online()) {
    Alert(kCloudOffline);
    return;
  }
  if (cloud_version_) {
    Put_Cloud();
    return;
  }
  // The write must name the version it replaces; this run has not seen one yet.
  Player_Request(Request("GET", "/v1/saves/mysave/versions"), "cloud versions",
                 [this](const HttpResponse& r) {
                   std::optional<long long> current = Whole(Body(r), "current");
                   if (!r.ok() || !current || *current < 0) {
                     Alert(kCloudOffline);
                     return;
                   }
                   cloud_version_ = *current;
                   Put_Cloud();
                 });
}

void Login::Put_Cloud() {
  SaveData record = SaveData::Capture(Registry(*this));
  record.My_passward.clear();  // the cloud copy never carries the secret
  HttpRequest req = Request("PUT", "/v1/saves/mysave", record.ToText());
  req.content_type = "application/octet-stream";
  req.headers.emplace_back("If-Match", "\"" + std::to_string(*cloud_version_) + "\"");
  Player_Request(std::move(req), "cloud save", [this](const HttpResponse& r) {
    std::optional<long long> version = Whole(Body(r), "version");
    if (r.ok() && version) {
      cloud_version_ = *version;
      Alert(kCloudSaved);
    } else if (r.status == 409) {
      // Another device saved since: overwriting would lose its progress.
      Alert(kCloudConflict);
    } else {
      Alert(kCloudOffline);
    }
  });
}

void Login::LoadCloud() {
  if (!online()) {
    Alert(kCloudOffline);
    Offer_Enter();
    return;
  }
  Player_Request(Request("GET", "/v1/saves/mysave"), "cloud load", [this](const HttpResponse& r) {
    Apply_Cloud(r);
    Offer_Enter();
  });
}

void Login::Apply_Cloud(const HttpResponse& r) {
  if (r.status == 404) {
    if (Code(r) == "no_save") cloud_version_ = 0;
    Alert(kCloudEmpty);
    return;
  }
  if (!r.ok()) {
    Alert(kCloudOffline);
    return;
  }
  if (std::optional<long long> v = TagVersion(r)) cloud_version_ = *v;
  Script_manager& game = Registry(*this);
  std::optional<SaveData> record = SaveData::FromText(r.body, SaveData::Capture(game));
  if (!record) {
    Alert(kCloudDamaged);
    return;
  }
  // This device keeps its own account: the copy has no secret, and it may be another's.
  record->My_nickname = My_nickname;
  record->My_Email = My_Email;
  record->My_passward = My_passward;
  LoadData::Load(game, record);
  LoadData::RefreshViews(game);
  Alert(kCloudLoaded);
}

void Login::Send(HttpRequest request, std::string what, Answer done) {
  Http()->Send(std::move(request),
               [this, what = std::move(what), done = std::move(done)](const HttpResponse& r) {
                 last_ = Outcome(what, r);
                 done(r);
               });
}

void Login::Player_Request(HttpRequest request, std::string what, Answer done, bool may_retry) {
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
  if (Offline_txt) Offline_txt->SetText(kPlayingOffline);
  Offer_Enter();
  Show_Name();
}

void Login::Schedule_Retry(bool register_again, const HttpResponse& r) {
  retry_delay_ = retry_delay_ == 0.f ? kFirstRetry : std::min(retry_delay_ * 2.f, kLongestRetry);
  float wait = std::min(std::max(retry_delay_, RetryAfter(r)), kLongestRetry);
  CancelRoutine(retry_);
  if (register_again) {
    retry_ = Invoke(wait, [this] { Backend_Register_Guest(); });
  } else {
    retry_ = Invoke(wait, [this] { Backend_Login_Guest(); });
  }
}

void Login::Offer_Enter() {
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

void Login::Alert(std::string_view text) { Registry(*this).ui_m->Alert(text); }

void Login::Follow_Up(float seconds, void (Login::*fn)()) {
  follow_ups_++;
  Invoke(seconds, [this, fn] {
    follow_ups_--;
    (this->*fn)();
  });
}

/*
 * Turns a Redis URL into an address and runs commands and Lua scripts over a shared stock of idle
 * connections. Acquire takes an idle connection or dials one, Send or Pipeline uses it, and
 * Release puts it back or closes it if it broke. Run works through Command, Run_many through
 * Pipeline, and both get the script's digest from Sha_of. The pool's mutex guards only the idle
 * list and is not held across network traffic; a script's own mutex guards its digest and is held
 * while the script loads.
 */
#include "redis_client.h"

#include <charconv>

namespace vs_server {

namespace {

constexpr size_t kMaxIdle = 64;

bool To_int(std::string_view text, int low, int high, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && out >= low &&
         out <= high;
}

}  // namespace

bool Parse_redis_url(const std::string& url, Redis_address& out, std::string& error) {
  const std::string scheme = "redis://";
  error = "--redis must look like redis://HOST:PORT or redis://HOST:PORT/DB, not " + url;
  if (url.rfind(scheme, 0) != 0) return false;
  std::string_view rest(url);
  rest.remove_prefix(scheme.size());
  Redis_address address;
  size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    if (!To_int(rest.substr(slash + 1), 0, 15, address.Db)) return false;
    rest = rest.substr(0, slash);
  }
  size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos) {
    if (!To_int(rest.substr(colon + 1), 1, 65535, address.Port)) return false;
    rest = rest.substr(0, colon);
  }
  if (rest.empty() || rest.find('@') != std::string_view::npos) return false;
  address.Host = std::string(rest);
  out = address;
  error.clear();
  return true;
}

bool Is_error(const Redis_reply& reply) { return !reply || reply->type == REDIS_REPLY_ERROR; }

Redis_pool::Redis_pool(Redis_address address, int timeout_ms)
    : address_(std::move(address)), timeout_ms_(timeout_ms) {}

Redis_pool::~Redis_pool() {
  for (redisContext* context : idle_) redisFree(context);
}

redisContext* Redis_pool::Acquire(std::string* error) {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      redisContext* context = idle_.back();
      idle_.pop_back();
      return context;
    }
  }
  // A timeout of 2500 ms becomes 2 s and 500000 microseconds. Dialling happens after the lock's
  // scope has closed, so a slow connect does not hold up other threads.
  timeval timeout{timeout_ms_ / 1000, (timeout_ms_ % 1000) * 1000};
  redisContext* context = redisConnectWithTimeout(address_.Host.c_str(), address_.Port, timeout);
  if (context == nullptr || context->err) {
    if (error)
      *error = "cannot reach Redis at " + address_.Host + ":" + std::to_string(address_.Port) +
               ": " + (context ? context->errstr : "out of memory");
    if (context) redisFree(context);
    return nullptr;
  }
  redisSetTimeout(context, timeout);
  // A new connection starts in database 0, so the choice is made once here and lasts while the
  // connection is pooled.
  if (address_.Db != 0) {
    Redis_reply selected = Send(context, {"SELECT", std::to_string(address_.Db)});
    if (Is_error(selected)) {
      if (error) *error = "Redis refused SELECT " + std::to_string(address_.Db);
      redisFree(context);
      return nullptr;
    }
  }
  return context;
}

// hiredis cannot reuse a context once err is set, so such a one is closed, as is a healthy one
// beyond the 64 kept idle.
void Redis_pool::Release(redisContext* context) {
  if (context->err == 0) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) {
      idle_.push_back(context);
      return;
    }
  }
  redisFree(context);
}

// Lengths go along with the pointers, so arguments may hold spaces or zero bytes. A lost
// connection gives a null reply and sets context->err, which Release reads.
Redis_reply Redis_pool::Send(redisContext* context, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> sizes;
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    sizes.push_back(arg.size());
  }
  void* reply = redisCommandArgv(context, static_cast<int>(args.size()), argv.data(), sizes.data());
  return Redis_reply(static_cast<redisReply*>(reply));
}

Redis_reply Redis_pool::Command(const std::vector<std::string>& args) {
  // A pooled connection may have gone stale (Redis restarted); one fresh dial is worth a try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    redisContext* context = Acquire(nullptr);
    if (context == nullptr) return nullptr;
    Redis_reply reply = Send(context, args);
    Release(context);
    if (reply) return reply;
    // Redis went away: the other pooled connections are as dead as this one.
    Drop_idle();
  }
  return nullptr;
}

void Redis_pool::Drop_idle() {
  std::vector<redisContext*> idle;
  {
    std::lock_guard lock(mutex_);
    idle.swap(idle_);
  }
  for (redisContext* context : idle) redisFree(context);
}

// Holding the script's mutex through the load makes other threads wait for one load instead of
// each sending its own. A failed load leaves Sha empty, so the next call tries again.
std::string Redis_pool::Sha_of(Redis_script& script) {
  std::lock_guard lock(script.Mutex);
  if (script.Sha.empty()) {
    Redis_reply loaded = Command({"SCRIPT", "LOAD", script.Body});
    if (!Is_error(loaded) && loaded->type == REDIS_REPLY_STRING)
      script.Sha.assign(loaded->str, loaded->len);
  }
  return script.Sha;
}

namespace {

std::vector<std::string> Eval_args(const std::string& sha, const std::vector<std::string>& keys,
                                   const std::vector<std::string>& args) {
  std::vector<std::string> command = {"EVALSHA", sha, std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

bool Is_noscript(const Redis_reply& reply) {
  return reply && reply->type == REDIS_REPLY_ERROR &&
         std::string_view(reply->str, reply->len).starts_with("NOSCRIPT");
}

}  // namespace

Redis_reply Redis_pool::Run(Redis_script& script, const std::vector<std::string>& keys,
                            const std::vector<std::string>& args) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string sha = Sha_of(script);
    if (sha.empty()) return nullptr;
    Redis_reply reply = Command(Eval_args(sha, keys, args));
    // NOSCRIPT means the script did not run, so sending it again cannot apply it twice.
    if (!Is_noscript(reply)) return reply;
    // Redis restarted and lost its script cache: load the script again.
    std::lock_guard lock(script.Mutex);
    script.Sha.clear();
  }
  return nullptr;
}

std::vector<Redis_reply> Redis_pool::Run_many(Redis_script& script,
                                              const std::vector<std::string>& keys,
                                              const std::vector<std::vector<std::string>>& args) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string sha = Sha_of(script);
    if (sha.empty()) return {};
    std::vector<Redis_reply> replies = Pipeline(sha, keys, args);
    // An empty result stands for a lost connection as well as for empty args, so it is tested
    // before front() is read.
    if (replies.empty() || !Is_noscript(replies.front())) return replies;
    std::lock_guard lock(script.Mutex);
    script.Sha.clear();
  }
  return {};
}

std::vector<Redis_reply> Redis_pool::Pipeline(const std::string& sha,
                                              const std::vector<std::string>& keys,
                                              const std::vector<std::vector<std::string>>& args) {
  redisContext* context = Acquire(nullptr);
  if (context == nullptr) return {};
  for (const auto& one : args) {
    std::vector<std::string> command = Eval_args(sha, keys, one);
    std::vector<const char*> argv;
    std::vector<size_t> sizes;
    for (const std::string& arg : command) {
      argv.push_back(arg.data());
      sizes.push_back(arg.size());
    }
    // This only copies the command into the output buffer, so argv and sizes may end with the loop
    // pass; the first redisGetReply sends the whole buffer.
    redisAppendCommandArgv(context, static_cast<int>(command.size()), argv.data(), sizes.data());
  }
  std::vector<Redis_reply> replies;
  for (size_t i = 0; i < args.size(); ++i) {
    void* reply = nullptr;
    if (redisGetReply(context, &reply) != REDIS_OK) break;
    replies.emplace_back(static_cast<redisReply*>(reply));
  }
  Release(context);
  // Callers get one reply for each entry of args, in order, or none at all.
  if (replies.size() != args.size()) {
    replies.clear();
    Drop_idle();
  }
  return replies;
}

bool Redis_pool::Ping(std::string& error) {
  redisContext* context = Acquire(&error);
  if (context == nullptr) return false;
  Redis_reply reply = Send(context, {"PING"});
  Release(context);
  if (Is_error(reply)) {
    error =
        "Redis at " + address_.Host + ":" + std::to_string(address_.Port) + " does not answer PING";
    return false;
  }
  return true;
}

}  // namespace vs_server

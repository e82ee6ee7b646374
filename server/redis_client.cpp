/*
 * Runs Redis commands and cached Lua scripts over pooled connections. A call borrows a context
 * with Acquire, sends, reads the answer and hands the context to Release, which keeps or frees it.
 * Run and RunMany get a digest from ShaOf, send EVALSHA, and load the script again when Redis no
 * longer knows it. The pool mutex guards only the idle list and is never held during network
 * traffic, while each script's own mutex guards its digest.
 */
#include "redis_client.h"

#include <charconv>

namespace vs_server {

namespace {

// Limits only the connections kept idle; more can be open while threads are using them.
constexpr size_t kMaxIdle = 64;

// The whole text must be a number: "63x" stops short of the end and is refused, as is empty text.
bool ToInt(std::string_view text, int low, int high, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && out >= low &&
         out <= high;
}

}  // namespace

bool ParseRedisUrl(const std::string& url, RedisAddress& out, std::string& error) {
  const std::string scheme = "redis://";
  // Set before any check so that each early return leaves a message; it is cleared on success.
  error = "--redis must look like redis://HOST:PORT or redis://HOST:PORT/DB, not " + url;
  if (url.rfind(scheme, 0) != 0) return false;
  std::string_view rest(url);
  rest.remove_prefix(scheme.size());
  // Parts are cut off from the right: cache:7000/3 gives db 3, then port 7000, then host cache.
  // Missing parts keep the defaults of RedisAddress, and the caller's out changes only when
  // everything parsed.
  RedisAddress address;
  size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    if (!ToInt(rest.substr(slash + 1), 0, 15, address.db)) return false;
    rest = rest.substr(0, slash);
  }
  size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos) {
    if (!ToInt(rest.substr(colon + 1), 1, 65535, address.port)) return false;
    rest = rest.substr(0, colon);
  }
  if (rest.empty() || rest.find('@') != std::string_view::npos) return false;
  address.host = std::string(rest);
  out = address;
  error.clear();
  return true;
}

bool IsError(const RedisReply& reply) { return !reply || reply->type == REDIS_REPLY_ERROR; }

RedisPool::RedisPool(RedisAddress address, int timeout_ms)
    : address_(std::move(address)), timeout_ms_(timeout_ms) {}

// Frees only idle contexts, so every borrowed one must have been released before the pool goes
// away.
RedisPool::~RedisPool() {
  for (redisContext* context : idle_) redisFree(context);
}

redisContext* RedisPool::Acquire(std::string* error) {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      redisContext* context = idle_.back();
      idle_.pop_back();
      return context;
    }
  }
  // Dialling happens outside the lock, so a slow connect does not hold up threads that could use
  // an idle connection. 2500 ms becomes 2 seconds and 500000 microseconds.
  timeval timeout{timeout_ms_ / 1000, (timeout_ms_ % 1000) * 1000};
  redisContext* context = redisConnectWithTimeout(address_.host.c_str(), address_.port, timeout);
  if (context == nullptr || context->err) {
    if (error)
      *error = "cannot reach Redis at " + address_.host + ":" + std::to_string(address_.port) +
               ": " + (context ? context->errstr : "out of memory");
    if (context) redisFree(context);
    return nullptr;
  }
  // The connect timeout does not cover later reads and writes, so it is set again for those.
  redisSetTimeout(context, timeout);
  // The selected database belongs to the connection, so once per dial is enough; idle contexts
  // come back with it already chosen.
  if (address_.db != 0) {
    RedisReply selected = Send(context, {"SELECT", std::to_string(address_.db)});
    if (IsError(selected)) {
      if (error) *error = "Redis refused SELECT " + std::to_string(address_.db);
      redisFree(context);
      return nullptr;
    }
  }
  return context;
}

void RedisPool::Release(redisContext* context) {
  // hiredis cannot reuse a context after an error, so it must not go back to the idle list.
  if (context->err == 0) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) {
      idle_.push_back(context);
      return;
    }
  }
  redisFree(context);
}

// Lengths are passed next to the pointers, so arguments may hold spaces or zero bytes. Null means
// the connection failed, and the context then has err set.
RedisReply RedisPool::Send(redisContext* context, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> sizes;
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    sizes.push_back(arg.size());
  }
  void* reply = redisCommandArgv(context, static_cast<int>(args.size()), argv.data(), sizes.data());
  return RedisReply(static_cast<redisReply*>(reply));
}

// A connection can break after Redis ran the command but before the answer arrived, and the second
// attempt then runs it again. Commands sent through here must therefore bear being repeated.
RedisReply RedisPool::Command(const std::vector<std::string>& args) {
  // A pooled connection may have gone stale (Redis restarted); one fresh dial is worth a try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    redisContext* context = Acquire(nullptr);
    if (context == nullptr) return nullptr;
    RedisReply reply = Send(context, args);
    Release(context);
    if (reply) return reply;
    // Redis went away: the other pooled connections are as dead as this one.
    DropIdle();
  }
  return nullptr;
}

// The list is swapped out under the lock and closed after it, so other threads are not kept
// waiting.
void RedisPool::DropIdle() {
  std::vector<redisContext*> idle;
  {
    std::lock_guard lock(mutex_);
    idle.swap(idle_);
  }
  for (redisContext* context : idle) redisFree(context);
}

// The script's mutex is held during the load, so threads arriving together load it once. Command
// takes the pool mutex inside it; taking the two in the opposite order elsewhere could deadlock.
std::string RedisPool::ShaOf(RedisScript& script) {
  std::lock_guard lock(script.mutex);
  if (script.sha.empty()) {
    RedisReply loaded = Command({"SCRIPT", "LOAD", script.body});
    if (!IsError(loaded) && loaded->type == REDIS_REPLY_STRING)
      script.sha.assign(loaded->str, loaded->len);
  }
  return script.sha;
}

namespace {

std::vector<std::string> EvalArgs(const std::string& sha, const std::vector<std::string>& keys,
                                  const std::vector<std::string>& args) {
  // The key count tells Redis where KEYS end and ARGV begin.
  std::vector<std::string> command = {"EVALSHA", sha, std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

bool IsNoscript(const RedisReply& reply) {
  return reply && reply->type == REDIS_REPLY_ERROR &&
         std::string_view(reply->str, reply->len).starts_with("NOSCRIPT");
}

}  // namespace

RedisReply RedisPool::Run(RedisScript& script, const std::vector<std::string>& keys,
                          const std::vector<std::string>& args) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string sha = ShaOf(script);
    if (sha.empty()) return nullptr;
    RedisReply reply = Command(EvalArgs(sha, keys, args));
    if (!IsNoscript(reply)) return reply;
    // Redis restarted and lost its script cache: load the script again.
    std::lock_guard lock(script.mutex);
    // If another thread has just loaded the script, clearing its digest costs one more load.
    script.sha.clear();
  }
  return nullptr;
}

std::vector<RedisReply> RedisPool::RunMany(RedisScript& script,
                                           const std::vector<std::string>& keys,
                                           const std::vector<std::vector<std::string>>& args) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string sha = ShaOf(script);
    if (sha.empty()) return {};
    std::vector<RedisReply> replies = Pipeline(sha, keys, args);
    // Only the first reply is checked for a lost script, and then the whole batch is sent again.
    if (replies.empty() || !IsNoscript(replies.front())) return replies;
    std::lock_guard lock(script.mutex);
    script.sha.clear();
  }
  return {};
}

std::vector<RedisReply> RedisPool::Pipeline(const std::string& sha,
                                            const std::vector<std::string>& keys,
                                            const std::vector<std::vector<std::string>>& args) {
  redisContext* context = Acquire(nullptr);
  if (context == nullptr) return {};
  for (const auto& one : args) {
    std::vector<std::string> command = EvalArgs(sha, keys, one);
    std::vector<const char*> argv;
    std::vector<size_t> sizes;
    for (const std::string& arg : command) {
      argv.push_back(arg.data());
      sizes.push_back(arg.size());
    }
    // The command is copied into the context's output buffer, so the local vectors may go; the
    // first redisGetReply sends them all.
    redisAppendCommandArgv(context, static_cast<int>(command.size()), argv.data(), sizes.data());
  }
  std::vector<RedisReply> replies;
  for (size_t i = 0; i < args.size(); ++i) {
    void* reply = nullptr;
    if (redisGetReply(context, &reply) != REDIS_OK) break;
    replies.emplace_back(static_cast<redisReply*>(reply));
  }
  Release(context);
  // Replies come back in order, one for each command. A short count means the connection broke,
  // and the partial answers are thrown away although some scripts may have run.
  if (replies.size() != args.size()) {
    replies.clear();
    DropIdle();
  }
  return replies;
}

bool RedisPool::Ping(std::string& error) {
  // Acquire is called directly so that the reason for a failed dial reaches the caller.
  redisContext* context = Acquire(&error);
  if (context == nullptr) return false;
  RedisReply reply = Send(context, {"PING"});
  Release(context);
  if (IsError(reply)) {
    error =
        "Redis at " + address_.host + ":" + std::to_string(address_.port) + " does not answer PING";
    return false;
  }
  return true;
}

}  // namespace vs_server

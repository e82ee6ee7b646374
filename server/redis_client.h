// A small pool of hiredis connections to one Redis server, shared by the worker threads: each
// command borrows a connection, and a broken one is dropped and dialled again once before the
// command counts as failed.
#pragma once

#include <hiredis/hiredis.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vs_server {

struct RedisAddress {
  std::string host;
  int port = 6379;
  int db = 0;
};

// redis://HOST[:PORT][/DB]; false with a message on anything else.
bool ParseRedisUrl(const std::string& url, RedisAddress& out, std::string& error);

struct ReplyFree {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using RedisReply = std::unique_ptr<redisReply, ReplyFree>;

// A Lua script run by its digest; loaded on first use and again after Redis forgets it.
struct RedisScript {
  explicit RedisScript(std::string body) : body(std::move(body)) {}
  std::string body;
  std::mutex mutex;
  std::string sha;
};

class RedisPool {
 public:
  explicit RedisPool(RedisAddress address, int timeout_ms = 2000);
  ~RedisPool();
  RedisPool(const RedisPool&) = delete;
  RedisPool& operator=(const RedisPool&) = delete;

  // Null when Redis could not be reached; an error reply is returned as it is.
  RedisReply Command(const std::vector<std::string>& args);
  RedisReply Run(RedisScript& script, const std::vector<std::string>& keys,
                 const std::vector<std::string>& args);
  // All the script runs in one round trip; empty when the connection failed.
  std::vector<RedisReply> RunMany(RedisScript& script, const std::vector<std::string>& keys,
                                  const std::vector<std::vector<std::string>>& args);
  // False with the reason when Redis does not answer PING.
  bool Ping(std::string& error);

 private:
  redisContext* Acquire(std::string* error);
  void Release(redisContext* context);
  void DropIdle();
  std::string ShaOf(RedisScript& script);
  std::vector<RedisReply> Pipeline(const std::string& sha, const std::vector<std::string>& keys,
                                   const std::vector<std::vector<std::string>>& args);
  static RedisReply Send(redisContext* context, const std::vector<std::string>& args);

  RedisAddress address_;
  int timeout_ms_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

bool IsError(const RedisReply& reply);

}  // namespace vs_server

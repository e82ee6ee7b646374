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

struct Redis_address {
  std::string Host;
  int Port = 6379;
  int Db = 0;
};

// redis://HOST[:PORT][/DB]; false with a message on anything else.
bool Parse_redis_url(const std::string& url, Redis_address& out, std::string& error);

struct Reply_free {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Redis_reply = std::unique_ptr<redisReply, Reply_free>;

// A Lua script run by its digest; loaded on first use and again after Redis forgets it.
struct Redis_script {
  explicit Redis_script(std::string body) : Body(std::move(body)) {}
  std::string Body;
  std::mutex Mutex;
  std::string Sha;
};

class Redis_pool {
 public:
  explicit Redis_pool(Redis_address address, int timeout_ms = 2000);
  ~Redis_pool();
  Redis_pool(const Redis_pool&) = delete;
  Redis_pool& operator=(const Redis_pool&) = delete;

  // Null when Redis could not be reached; an error reply is returned as it is.
  Redis_reply Command(const std::vector<std::string>& args);
  Redis_reply Run(Redis_script& script, const std::vector<std::string>& keys,
                  const std::vector<std::string>& args);
  // All the script runs in one round trip; empty when the connection failed.
  std::vector<Redis_reply> Run_many(Redis_script& script, const std::vector<std::string>& keys,
                                    const std::vector<std::vector<std::string>>& args);
  // False with the reason when Redis does not answer PING.
  bool Ping(std::string& error);

 private:
  redisContext* Acquire(std::string* error);
  void Release(redisContext* context);
  void Drop_idle();
  std::string Sha_of(Redis_script& script);
  std::vector<Redis_reply> Pipeline(const std::string& sha, const std::vector<std::string>& keys,
                                    const std::vector<std::vector<std::string>>& args);
  static Redis_reply Send(redisContext* context, const std::vector<std::string>& args);

  Redis_address address_;
  int timeout_ms_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

bool Is_error(const Redis_reply& reply);

}  // namespace vs_server

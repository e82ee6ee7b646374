/*
 * Exercises guest registration, sign-in and token checks on an in-memory store, and the rules for
 * save names and player ids. A test sets Taken or Broken on the store that Accounts is using,
 * calls Accounts, then reads Tried or Accounts in the store to see what reached it.
 */
#include "services.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace vs_server {
namespace {

// A store whose first `taken` account ids are already in use, or that fails outright.
struct Fake_store : Store {
  int Taken = 0;
  bool Broken = false;
  // Ids offered so far, refused ones included; its length decides when Duplicate stops.
  std::vector<std::string> Tried;
  std::vector<Account_row> Accounts;

  bool Ping() override { return !Broken; }
  Store_status Create_account(const Account_row& account, int64_t) override {
    if (Broken) return Store_status::Failed;
    Tried.push_back(account.Player_id);
    // The current id is already counted, so with Taken at 7 calls 1 to 7 are refused and call 8
    // succeeds.
    if (static_cast<int>(Tried.size()) <= Taken) return Store_status::Duplicate;
    Accounts.push_back(account);
    return Store_status::Ok;
  }
  Store_status Find_account(const std::string& id, Account_row& out) override {
    if (Broken) return Store_status::Failed;
    for (const Account_row& a : Accounts)
      if (a.Player_id == id) {
        out = a;
        return Store_status::Ok;
      }
    return Store_status::Not_found;
  }
  // Score and save calls just fail, as these tests touch accounts only.
  Store_status Post_best(const std::string&, const std::string&, int64_t, int64_t, int64_t,
                         Stat_row&) override {
    return Store_status::Failed;
  }
  Store_status Player_stats(const std::string&, std::vector<Stat_row>&) override {
    return Store_status::Failed;
  }
  Store_status All_stats(const std::string&, std::vector<Stat_row>&) override {
    return Store_status::Failed;
  }
  Store_status Get_save(const std::string&, const std::string&, Save_row&) override {
    return Store_status::Failed;
  }
  Store_status Put_save(const std::string&, const std::string&, int64_t, const std::string&,
                        int64_t, int, int64_t&) override {
    return Store_status::Failed;
  }
  Store_status Save_versions(const std::string&, const std::string&,
                             std::vector<Save_version>&) override {
    return Store_status::Failed;
  }
};

class Guest_accounts : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    keys.Token_key.fill(1);
    keys.Secret_key.fill(2);
  }
  Server_keys keys;
  Fake_store store;
  // Declared after store and keys because members are built in that order and this one takes both.
  Accounts accounts{store, keys, 60};
};

TEST_F(Guest_accounts, TakenIdsAreRetriedThenTheRangeWidens) {
  store.Taken = 7;
  Guest guest;
  ASSERT_EQ(accounts.Register(guest), Outcome::Ok);
  ASSERT_EQ(store.Tried.size(), 8u);
  // The first five draws have five to seven digits; the sixth to eighth have eight.
  for (size_t i = 0; i < 5; ++i) {
    int64_t id = std::stoll(store.Tried[i]);
    EXPECT_GE(id, 10000);
    EXPECT_LT(id, 10000000);
  }
  for (size_t i = 5; i < 8; ++i) EXPECT_EQ(store.Tried[i].size(), 8u) << store.Tried[i];
  EXPECT_EQ(guest.Player_id, store.Tried.back());
  EXPECT_EQ(guest.Display_name, "User_" + guest.Player_id);
}

TEST_F(Guest_accounts, OnlyAKeyedHashOfTheSecretIsStored) {
  Guest guest;
  ASSERT_EQ(accounts.Register(guest), Outcome::Ok);
  ASSERT_EQ(guest.Secret.size(), 64u);
  const std::string& stored = store.Accounts.at(0).Secret_hash;
  EXPECT_EQ(stored.find(guest.Secret), std::string::npos);
  unsigned char raw[32];
  // The secret is 32 bytes written as hex, so its raw form must be absent from the stored hash
  // too.
  ASSERT_TRUE(From_hex(guest.Secret, raw, 32));
  EXPECT_EQ(stored.find(std::string(reinterpret_cast<char*>(raw), 32)), std::string::npos);

  std::string token;
  EXPECT_EQ(accounts.Sign_in(guest.Player_id, guest.Secret, token), Outcome::Ok);
  std::string id;
  EXPECT_EQ(accounts.Authenticate(token, id), Outcome::Ok);
  EXPECT_EQ(id, guest.Player_id);
  // The same secret under another server key does not match.
  Server_keys other = keys;
  // Only the secret key differs, so the refusal comes from the hash comparison and not from
  // tokens.
  other.Secret_key.fill(3);
  Accounts elsewhere(store, other, 60);
  EXPECT_EQ(elsewhere.Sign_in(guest.Player_id, guest.Secret, token), Outcome::Bad_credentials);
}

TEST_F(Guest_accounts, StoreFailureIsNotABadCredential) {
  Guest guest;
  ASSERT_EQ(accounts.Register(guest), Outcome::Ok);
  // Broken after registering, so the account exists and Failed can come only from the store.
  store.Broken = true;
  std::string token;
  EXPECT_EQ(accounts.Sign_in(guest.Player_id, guest.Secret, token), Outcome::Failed);
  EXPECT_EQ(accounts.Register(guest), Outcome::Failed);
  // An empty token gets its own answer even while the store is broken.
  EXPECT_EQ(accounts.Authenticate("", token), Outcome::Token_missing);
}

TEST(Names, SaveNamesAndPlayerIds) {
  EXPECT_TRUE(Valid_save_name("mysave"));
  EXPECT_TRUE(Valid_save_name(std::string(32, 'A')));
  EXPECT_TRUE(Valid_save_name("a_9"));
  for (const char* bad : {"", "my-save", "my save", "..", "é"}) EXPECT_FALSE(Valid_save_name(bad));
  EXPECT_FALSE(Valid_save_name(std::string(33, 'a')));
  EXPECT_TRUE(Valid_player_id("123456789012"));
  // Twelve digits is the longest id; an empty string, a letter, a sign and a leading space are
  // refused too.
  for (const char* bad : {"", "1234567890123", "12a", "-1", " 1"})
    EXPECT_FALSE(Valid_player_id(bad));
}

}  // namespace
}  // namespace vs_server

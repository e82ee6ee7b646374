/*
 * Runs the account and health services on fake stores whose answers each test sets, so that id
 * collisions, failed writes and a dead store can be produced at will. The guest tests share one
 * fixture, in which Accounts works on a FakeStore that records the ids it was offered and the rows
 * it accepted. Tests of transfer codes, save names and player ids need no store and go through
 * tables of good and bad input.
 */
#include "services.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "../support/failing_store.h"
#include "metrics.h"

namespace vs_server {
namespace {

// A store whose first `taken` account ids are already in use, or that fails outright.
struct FakeStore : test_support::FailingStore {
  // With 7, the first seven calls to CreateAccount answer Duplicate and the eighth is stored.
  int taken = 0;
  bool broken = false;
  std::vector<std::string> tried;
  std::vector<AccountRow> accounts;

  bool Ping() override { return !broken; }
  StoreStatus CreateAccount(const AccountRow& account, int64_t) override {
    if (broken) return StoreStatus::Failed;
    tried.push_back(account.player_id);
    // The id was recorded just above, so the size already counts this attempt.
    if (static_cast<int>(tried.size()) <= taken) return StoreStatus::Duplicate;
    accounts.push_back(account);
    return StoreStatus::Ok;
  }
  StoreStatus FindAccount(const std::string& id, AccountRow& out) override {
    if (broken) return StoreStatus::Failed;
    for (const AccountRow& a : accounts)
      if (a.player_id == id) {
        out = a;
        return StoreStatus::Ok;
      }
    return StoreStatus::NotFound;
  }
};

class GuestAccounts : public testing::Test {
 protected:
  void SetUp() override {
    // sodium_init returns 1 when the library is already set up, as it is from the second test on;
    // a negative result alone is a failure.
    ASSERT_GE(sodium_init(), 0);
    keys.token_key.fill(1);
    keys.secret_key.fill(2);
  }
  ServerKeys keys;
  FakeStore store;
  // Declared after store and keys because members are built in order of declaration and this one
  // is built from both.
  Accounts accounts{store, keys, 60};
};

TEST_F(GuestAccounts, TakenIdsAreRetriedThenTheRangeWidens) {
  store.taken = 7;
  Guest guest;
  ASSERT_EQ(accounts.Register(guest), Outcome::Ok);
  // Seven refusals and the one that succeeded.
  ASSERT_EQ(store.tried.size(), 8u);
  for (size_t i = 0; i < 5; ++i) {
    int64_t id = std::stoll(store.tried[i]);
    EXPECT_GE(id, 10000);
    EXPECT_LT(id, 10000000);
  }
  // After five refusals the ids come from the eight-digit range, where a free one is likelier.
  for (size_t i = 5; i < 8; ++i) EXPECT_EQ(store.tried[i].size(), 8u) << store.tried[i];
  EXPECT_EQ(guest.player_id, store.tried.back());
  EXPECT_EQ(guest.display_name, "User_" + guest.player_id);
}

TEST_F(GuestAccounts, OnlyAKeyedHashOfTheSecretIsStored) {
  Guest guest;
  ASSERT_EQ(accounts.Register(guest), Outcome::Ok);
  ASSERT_EQ(guest.secret.size(), 64u);
  const std::string& stored = store.accounts.at(0).secret_hash;
  EXPECT_EQ(stored.find(guest.secret), std::string::npos);
  // The secret is handed out as hex, so its raw 32 bytes are looked for as well as its text.
  unsigned char raw[32];
  ASSERT_TRUE(FromHex(guest.secret, raw, 32));
  EXPECT_EQ(stored.find(std::string(reinterpret_cast<char*>(raw), 32)), std::string::npos);

  std::string token;
  EXPECT_EQ(accounts.SignIn(guest.player_id, guest.secret, token), Outcome::Ok);
  std::string id;
  EXPECT_EQ(accounts.Authenticate(token, id), Outcome::Ok);
  EXPECT_EQ(id, guest.player_id);
  // The same secret under another server key does not match.
  ServerKeys other = keys;
  other.secret_key.fill(3);
  Accounts elsewhere(store, other, 60);
  EXPECT_EQ(elsewhere.SignIn(guest.player_id, guest.secret, token), Outcome::BadCredentials);
}

TEST_F(GuestAccounts, StoreFailureIsNotABadCredential) {
  Guest guest;
  ASSERT_EQ(accounts.Register(guest), Outcome::Ok);
  store.broken = true;
  metrics::Counter& errors = metrics::DefaultRegistry().GetCounter("veinstrike_store_errors_total",
                                                                   "", {{"store", "database"}});
  // The registry is shared by the whole process and other tests may have counted errors, so the
  // difference is what gets checked.
  uint64_t before = errors.Value();
  std::string token;
  EXPECT_EQ(accounts.SignIn(guest.player_id, guest.secret, token), Outcome::Failed);
  EXPECT_EQ(errors.Value(), before + 1);  // counted for the metrics endpoint
  EXPECT_EQ(accounts.Register(guest), Outcome::Failed);
  // An empty token is reported as missing even while the store is down.
  EXPECT_EQ(accounts.Authenticate("", token), Outcome::TokenMissing);
}

// Health tries a write: a store that still reads but takes no writes is not healthy.
TEST(HealthCheck, AStoreThatTakesNoWritesOrAFullDiskIsUnavailable) {
  struct Writable : test_support::FailingStore {
    bool takes_writes = true;
    StoreStatus WriteMeta(const std::string&, const std::string&) override {
      return takes_writes ? StoreStatus::Ok : StoreStatus::Failed;
    }
  } store;
  const std::string dir = testing::TempDir();
  std::string why;
  // The last argument is the free space asked for; 0 takes the disk out of the question.
  EXPECT_EQ(Health(store, dir, 0).Check(why), Outcome::Ok) << why;
  store.takes_writes = false;
  EXPECT_EQ(Health(store, dir, 0).Check(why), Outcome::Unavailable);
  EXPECT_EQ(why, "the store does not take writes");
  store.takes_writes = true;
  // 2^62 is more space than the disk can have free, so the check fails without filling it.
  EXPECT_EQ(Health(store, dir, int64_t{1} << 62).Check(why), Outcome::Unavailable);
  EXPECT_NE(why.find("nearly full"), std::string::npos) << why;
  // Free space cannot be read for a directory that does not exist, and that counts as unavailable
  // too.
  EXPECT_EQ(Health(store, "/nonexistent/dir", 0).Check(why), Outcome::Unavailable);
}

TEST(Names, TransferCodesIgnoreCaseSpacesAndDashes) {
  struct Case {
    const char* typed;
    const char* code;  // nullptr: refused
  };
  const Case cases[] = {
      {"ABCD-EFGH-JKMN", "ABCDEFGHJKMN"},
      {"abcd efgh-jkmn", "ABCDEFGHJKMN"},
      {" 2345 6789 abcd ", "23456789ABCD"},
      {"ABCDEFGHJKM", nullptr},     // 11
      {"ABCDEFGHJKMNP", nullptr},   // 13
      {"ABCD-EFGH-JKL0", nullptr},  // L and 0 are not in the alphabet
      {"ABCD-EFGH-JKM1", nullptr},
      {"ABCD-EFGH-JKMO", nullptr},
      {"ABCD-EFGH-JKMI", nullptr},
      {"ABCD_EFGH_JKMN", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> code = Transfers::Clean(c.typed);
    // Both sides turn a refusal into the same word, so one comparison covers accepted and refused
    // input.
    EXPECT_EQ(code.value_or("refused"), c.code ? c.code : "refused") << c.typed;
  }
}

TEST(Names, SaveNamesAndPlayerIds) {
  EXPECT_TRUE(ValidSaveName("mysave"));
  EXPECT_TRUE(ValidSaveName(std::string(32, 'A')));
  EXPECT_TRUE(ValidSaveName("a_9"));
  // The last name is a letter outside ASCII, which must not pass as a letter here.
  for (const char* bad : {"", "my-save", "my save", "..", "é"}) EXPECT_FALSE(ValidSaveName(bad));
  // 32 characters is the longest name allowed, as the case above shows.
  EXPECT_FALSE(ValidSaveName(std::string(33, 'a')));
  EXPECT_TRUE(ValidPlayerId("123456789012"));
  // Twelve digits is the longest id allowed; signs and leading spaces are refused even though a
  // number parser would take them.
  for (const char* bad : {"", "1234567890123", "12a", "-1", " 1"}) EXPECT_FALSE(ValidPlayerId(bad));
}

}  // namespace
}  // namespace vs_server

#include "tokens.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vs_server {
namespace {

class Tokens : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    Key master{};
    master.fill(7);
    signer.hmac_key = DeriveKeys(master).token_key;
  }
  TokenSigner signer;
};

TEST_F(Tokens, VerifyGivesBackThePlayerUntilExpiry) {
  std::string token = signer.Sign("4821937", 1000);
  std::string id;
  EXPECT_EQ(signer.Verify(token, 999, 0, id), TokenCheck::Ok);
  EXPECT_EQ(id, "4821937");
  std::string none;
  EXPECT_EQ(signer.Verify(token, 1000, 0, none), TokenCheck::Expired);
  EXPECT_EQ(none, "");
}

TEST_F(Tokens, ANewGenerationRetiresTheEarlierTokens) {
  std::string first = signer.Sign("4821937", 1000);
  std::string second = signer.Sign("4821937", 1000, 1);
  std::string id;
  EXPECT_EQ(signer.Verify(first, 999, 1, id), TokenCheck::Invalid);
  EXPECT_EQ(signer.Verify(second, 999, 0, id), TokenCheck::Invalid);
  EXPECT_EQ(signer.Verify(second, 999, 2, id), TokenCheck::Invalid);
  EXPECT_EQ(signer.Verify(second, 999, 1, id), TokenCheck::Ok);
  EXPECT_EQ(id, "4821937");
  std::string claimed;
  EXPECT_TRUE(TokenSigner::Claimed(second, claimed));
  EXPECT_EQ(claimed, "4821937");
  for (const char* bad : {"", "garbage", ".1000.ab", "1234567890123.1.ab"})
    EXPECT_FALSE(TokenSigner::Claimed(bad, claimed)) << bad;
}

TEST_F(Tokens, AnyChangeIsInvalid) {
  std::string token = signer.Sign("4821937", 1000);
  std::string other_id = token;
  other_id[0] = '5';
  std::string longer_life = signer.Sign("4821937", 1000);
  longer_life.replace(longer_life.find(".1000."), 6, ".9000.");
  std::string flipped_mac = token;
  flipped_mac.back() = flipped_mac.back() == '0' ? '1' : '0';
  TokenSigner stranger;
  stranger.hmac_key.fill(9);
  const std::string bad[] = {other_id,
                             longer_life,
                             flipped_mac,
                             stranger.Sign("4821937", 1000),
                             "",
                             "garbage",
                             "1.2",
                             token + "0",
                             "a.1000." + token.substr(token.rfind('.') + 1)};
  for (const std::string& t : bad) {
    std::string id;
    // An expired forgery is still a forgery: the signature is checked first.
    EXPECT_EQ(signer.Verify(t, 5000, 0, id), TokenCheck::Invalid) << t;
    EXPECT_EQ(signer.Verify(t, 0, 0, id), TokenCheck::Invalid) << t;
  }
}

TEST(Keys, SubkeysDifferFromEachOtherAndTheMaster) {
  Key master{};
  master.fill(3);
  ServerKeys keys = DeriveKeys(master);
  EXPECT_NE(keys.token_key, keys.secret_key);
  EXPECT_NE(keys.token_key, master);
  EXPECT_EQ(DeriveKeys(master).token_key, keys.token_key);
}

TEST(Keys, HexRoundTripAndRejects) {
  unsigned char bytes[3] = {0x00, 0xab, 0xff};
  EXPECT_EQ(ToHex(bytes, 3), "00abff");
  unsigned char out[3];
  EXPECT_TRUE(FromHex("00ABff", out, 3));
  EXPECT_EQ(out[1], 0xab);
  EXPECT_FALSE(FromHex("00abf", out, 3));
  EXPECT_FALSE(FromHex("00abfff0", out, 3));
  EXPECT_FALSE(FromHex("00abfg", out, 3));
}

}  // namespace
}  // namespace vs_server

namespace vs_server {
namespace {

class KeyFile : public testing::Test {
 protected:
  void SetUp() override {
    path = std::filesystem::temp_directory_path() / ("vs_key_" + std::to_string(getpid()));
    std::filesystem::remove(path);
  }
  void TearDown() override { std::filesystem::remove(path); }
  std::filesystem::path path;
};

TEST_F(KeyFile, CreatedPrivateOnceThenReadBack) {
  Key first{}, second{};
  std::string error;
  ASSERT_TRUE(LoadOrCreateKey(path, first, error)) << error;
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(LoadOrCreateKey(path, second, error)) << error;
  EXPECT_EQ(first, second);
  EXPECT_NE(first, Key{});
}

TEST_F(KeyFile, DamagedFileIsAnErrorNotANewKey) {
  const std::string hex(64, 'a');
  for (const std::string& good : {hex, hex + "\n"}) {
    { std::ofstream(path) << good; }
    Key key{};
    std::string error;
    EXPECT_TRUE(LoadOrCreateKey(path, key, error)) << error;
    EXPECT_EQ(key[0], 0xaa);
  }
  const std::string bad[] = {"", "abc\n", "zz" /* not hex */, hex + "\n\n", hex + "\r\n", hex + "0",
                             hex + " ", hex + "\njunk",
                             // Past the first bytes read, once a reader stopped looking.
                             hex + std::string(66, '\n') + "anything"};
  for (const std::string& text : bad) {
    { std::ofstream(path) << text; }
    Key key{};
    std::string error;
    EXPECT_FALSE(LoadOrCreateKey(path, key, error)) << text;
    EXPECT_NE(error.find("64 hex digits"), std::string::npos) << error;
  }
  Key key{};
  std::string error;
  EXPECT_FALSE(LoadOrCreateKey("/nonexistent-dir/server.key", key, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace vs_server

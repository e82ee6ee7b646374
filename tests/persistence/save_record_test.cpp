// The save record's JSON text: every member survives a write and a read exactly (amounts keep
// their digits and exponent, floats their value), amounts are stored and read as the format says,
// and a damaged text keeps what is well-formed and names what is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "persistence/save_system.h"

namespace {

BigNumber N(std::string_view text) { return BigNumber::Parse(text).value(); }

// A record with a different value in every member and every drone cell, and amounts in every
// stored form: negative, trailing zeros, a negative exponent, a zero held at 17 digits and a
// mantissa too long for the fast path.
SaveData FullRecord() {
  SaveData d;
  d.My_nickname = "광부 \"Kim\"\\1";
  d.My_Email = "guest-123@veinstrike.local";
  d.My_passward = "p@ss\nword\t";
  d.Gold = N("15000000000000000e-13");
  d.Accum_Gold = BigNumber::FromParts(1500, 0);
  d.Ruby = N("-42");
  d.Dia = INT_MIN;
  d.ALL_Accum_Gold = N("123456789012345678901234567890123456789012345e100");
  d.ALL_Accum_Ruby = BigNumber(0.0);
  d.Ore_Accum = {0, 1, 2, 300000, INT_MAX, -5};
  d.OreAccumBonus_Get = {true, false, true, true, false, false};
  d.Selected_num = 3;
  d.Weapon_Lv = {10, 10, 10, 7, 0};
  d.Upgrade_Lv = {9999, 500, 1};
  d.Drone_s = Drone_manager::EmptyTable();
  int n = 0;
  for (Drone_Inform& t : d.Drone_s) {
    for (Degree_List& g : t.degree_inform) {
      for (balance_inform& c : g.Drone_inform) {
        c.Dmg_value = 100 + n;
        c.Attack_Cool = 0.1f + 0.37f * float(n);
        c.Boom_range = n % 7;
        c.Item_Gasu = n * 3 - 10;
        n++;
      }
    }
  }
  d.Drone_s[2].degree_inform[4].Drone_inform[3].Attack_Cool = 1e-7f;
  d.DroneSelected_Item = {{Drone_type::Laser, 4, 3},
                          {Drone_type::Null, 0, 0},
                          {Drone_type::Normal, 1, 2},
                          {Drone_type::Cannon, 2, 0},
                          {Drone_type::Null, 0, 0}};
  d.DroneSlot_Unlock = {true, true, false, true, false};
  d.Inf_MaxScore = 98765;
  d.Inf_Ticket = 3;
  d.GoldBox_Ticket = 0;
  d.MonsterMax_Clear_Lv = 42;
  d.Monster_Ticket = 5;
  d.Inforce_lv = {100, 50, 0, 25, 1, 30};
  return d;
}

std::string Digits(const BigNumber& v) {
  return v.MantissaText() + "e" + std::to_string(v.Exponent());
}

TEST(SaveRecordTest, WrittenAndReadBackEqualInEveryMember) {
  const SaveData original = FullRecord();
  const std::string text = original.ToText();
  std::vector<std::string> problems;
  std::optional<SaveData> back = SaveData::FromText(text, SaveData{}, &problems);
  ASSERT_TRUE(back);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(*back, original);
  // Equality of amounts is by value; the stored digits must survive too.
  const std::pair<const BigNumber*, const BigNumber*> amounts[] = {
      {&back->Gold, &original.Gold},
      {&back->Accum_Gold, &original.Accum_Gold},
      {&back->Ruby, &original.Ruby},
      {&back->ALL_Accum_Gold, &original.ALL_Accum_Gold},
      {&back->ALL_Accum_Ruby, &original.ALL_Accum_Ruby},
  };
  for (auto [read, written] : amounts) {
    EXPECT_EQ(Digits(*read), Digits(*written));
    EXPECT_EQ(read->Precision(), written->Precision()) << Digits(*written);
  }
  int cells = 0;
  for (size_t t = 0; t < 3; t++) {
    for (size_t g = 0; g < 5; g++) {
      for (size_t s = 0; s < 4; s++, cells++) {
        const balance_inform& a = back->Drone_s[t].degree_inform[g].Drone_inform[s];
        const balance_inform& b = original.Drone_s[t].degree_inform[g].Drone_inform[s];
        EXPECT_EQ(a, b) << t << "/" << g << "/" << s;
        EXPECT_EQ(a.Attack_Cool, b.Attack_Cool);  // the very same float
      }
    }
  }
  EXPECT_EQ(cells, 60);
  EXPECT_EQ(back->ToText(), text);
}

TEST(SaveRecordTest, TextIsOneLineWithTheMembersInOrder) {
  SaveData d = FullRecord();
  d.is_Google = true;  // never written as true
  const std::string text = d.ToText();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find("  "), std::string::npos);
  OrderedJson j = OrderedJson::parse(text);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {"My_nickname",
                                             "My_Email",
                                             "My_passward",
                                             "is_Google",
                                             "Gold",
                                             "Accum_Gold",
                                             "Ruby",
                                             "Dia",
                                             "ALL_Accum_Gold",
                                             "ALL_Accum_Ruby",
                                             "Ore_Accum",
                                             "OreAccumBonus_Get",
                                             "Selected_num",
                                             "Weapon_Lv",
                                             "Upgrade_Lv",
                                             "Drone_s",
                                             "DroneSelected_Item",
                                             "DroneSlot_Unlock",
                                             "Inf_MaxScore",
                                             "Inf_Ticket",
                                             "GoldBox_Ticket",
                                             "MonsterMax_Clear_Lv",
                                             "Monster_Ticket",
                                             "MonsterClear_Ladder",
                                             "Inforce_lv"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["is_Google"], false);
  EXPECT_EQ(j["DroneSelected_Item"][0].dump(), R"({"type":2,"Degree":4,"Star":3})");
  EXPECT_EQ(j["Drone_s"][1]["degree_inform"][2]["Drone_inform"][3].begin().key(), "Star");
  EXPECT_EQ(j["Drone_s"][0]["Type"], "Normal");
  EXPECT_EQ(j["Drone_s"][0]["degree_inform"][0]["Degree"], "0");
}

TEST(SaveRecordTest, AmountsAreStoredAsDigitsAndExponent) {
  const struct {
    BigNumber value;
    const char* stored;
  } cases[] = {
      {0, R"({"s_digits":"0","s_exponent":0})"},
      {1500, R"({"s_digits":"1500","s_exponent":0})"},
      {-1500, R"({"s_digits":"-1500","s_exponent":0})"},
      {N("-0.25"), R"({"s_digits":"-25","s_exponent":-2})"},
      {BigNumber::FromParts(15000, -1), R"({"s_digits":"15000","s_exponent":-1})"},  // kept
      {N("1e3"), R"({"s_digits":"1","s_exponent":3})"},
      {BigNumber(0.0), R"({"s_digits":"0","s_exponent":-16})"},  // zero held at 17 digits
  };
  for (const auto& c : cases) {
    SaveData d;
    d.Gold = c.value;
    EXPECT_EQ(OrderedJson::parse(d.ToText())["Gold"].dump(), c.stored);
  }
}

TEST(SaveRecordTest, StoredAmountsReadBack) {
  const struct {
    const char* stored;
    const char* digits;  // what is read: mantissa text "e" exponent
    BigNumber value;
  } cases[] = {
      {R"({"s_digits":"123","s_exponent":4})", "123e4", 1230000},
      {R"({"s_digits":"abc","s_exponent":4})", "0e4", 0},  // letters read as zero
      {R"({"s_digits":"12a","s_exponent":0})", "0e0", 0},
      {R"({"s_digits":"","s_exponent":2})", "0e2", 0},
      {R"({"s_exponent":7})", "0e7", 0},                 // digits missing
      {R"({"s_digits":123,"s_exponent":1})", "0e1", 0},  // digits not a text
      {R"({"s_digits":"0","s_exponent":0})", "0e0", 0},
      {R"({"s_digits":"-15","s_exponent":0})", "-15e0", -15},
      {R"({"s_digits":"-15","s_exponent":-1})", "-15e-1", N("-1.5")},
      {R"({"s_digits":"000120","s_exponent":1})", "120e1", 1200},
      {R"({"s_digits":"99999999999999999999999999999999999999999","s_exponent":0})",
       "99999999999999999999999999999999999999999e0",
       N("99999999999999999999999999999999999999999")},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"Gold":)") + c.stored + "}";
    std::vector<std::string> problems;
    std::optional<SaveData> d = SaveData::FromText(text, SaveData{}, &problems);
    ASSERT_TRUE(d) << c.stored;
    EXPECT_EQ(Digits(d->Gold), c.digits) << c.stored;
    EXPECT_EQ(d->Gold, c.value) << c.stored;
    EXPECT_EQ(std::count(problems.begin(), problems.end(), "Gold"), 0) << c.stored;
  }
}

TEST(SaveRecordTest, TextThatIsNoRecordGivesNothing) {
  for (const char* text : {"", "   ", "{", "not json", "[1,2]", "null", "42", "\"text\"",
                           "{\"Gold\":}", "\xEF\xBB\xBF{", "{} trailing"}) {
    EXPECT_FALSE(SaveData::FromText(text, SaveData{})) << text;
  }
}

// Each case damages one member of a whole record: that member keeps the base value and is named;
// every other member is read.
TEST(SaveRecordTest, DamagedMembersKeepTheBaseAndAreNamed) {
  const struct {
    const char* key;
    const char* value;  // nullptr: the member is missing
  } cases[] = {
      {"My_nickname", nullptr},
      {"My_Email", "17"},
      {"is_Google", "\"no\""},
      {"Gold", "\"1500\""},
      {"Gold", R"({"s_digits":"1"})"},                   // no exponent
      {"Ruby", R"({"s_digits":"1","s_exponent":"3"})"},  // exponent not a number
      {"Ruby", R"({"s_digits":"1","s_exponent":1.5})"},
      {"Accum_Gold", R"({"s_digits":"1","s_exponent":3000000000})"},
      {"Dia", "\"5\""},
      {"Dia", "1.5"},
      {"Dia", "3000000000"},  // past 32 bits
      {"Dia", "null"},
      {"Ore_Accum", "[1,\"x\",3]"},
      {"Ore_Accum", "{}"},
      {"OreAccumBonus_Get", "[true,1]"},
      {"Selected_num", "true"},
      {"Weapon_Lv", "7"},
      {"Upgrade_Lv", nullptr},
      {"Drone_s", "[]"},
      {"Drone_s", "[{},{},{}]"},
      {"DroneSelected_Item", R"([{"type":7,"Degree":0,"Star":0}])"},
      {"DroneSelected_Item", R"([{"type":1,"Degree":5,"Star":0}])"},
      {"DroneSelected_Item", R"([{"type":1,"Degree":0}])"},
      {"DroneSlot_Unlock", "[\"yes\"]"},
      {"Inf_MaxScore", "[]"},
      {"Monster_Ticket", nullptr},
      {"Inforce_lv", "[1,2,null]"},
  };
  const SaveData written = FullRecord();
  SaveData base;
  base.My_nickname = "base";
  base.Dia = 77;
  base.Gold = 5;
  for (const auto& c : cases) {
    OrderedJson j = OrderedJson::parse(written.ToText());
    if (c.value) {
      j[c.key] = OrderedJson::parse(c.value);
    } else {
      j.erase(c.key);
    }
    std::vector<std::string> problems;
    std::optional<SaveData> d = SaveData::FromText(j.dump(), base, &problems);
    ASSERT_TRUE(d) << c.key;
    EXPECT_EQ(problems, std::vector<std::string>{c.key}) << c.key << " = " << c.value;
    // The damaged member has the base's value, every other member the written one.
    OrderedJson read = OrderedJson::parse(d->ToText());
    OrderedJson want_written = OrderedJson::parse(written.ToText());
    OrderedJson want_base = OrderedJson::parse(base.ToText());
    for (auto it = read.begin(); it != read.end(); ++it) {
      const OrderedJson& want = it.key() == c.key ? want_base[it.key()] : want_written[it.key()];
      EXPECT_EQ(it.value(), want) << c.key << ": member " << it.key();
    }
  }
}

// Members at and past their bounds: what a game can hold is read as stored (integers at their
// limits, negative amounts, over-full tickets, far exponents); what would overflow or stall is
// named and keeps the base value.
TEST(SaveRecordTest, BoundsOfEachMember) {
  const std::string cool = "/Drone_s/0/degree_inform/1/Drone_inform/2/Attack_Cool";
  const size_t text = SaveData::kMaxTextBytes, list = SaveData::kMaxListEntries;
  const auto amount = [](const std::string& digits, int exponent) {
    return OrderedJson{{"s_digits", digits}, {"s_exponent", exponent}};
  };
  const struct {
    std::string at;  // a JSON pointer into the record; its first part names the member
    OrderedJson value;
    bool damaged;
  } cases[] = {
      {"/Dia", INT_MAX, false},
      {"/Dia", INT_MIN, false},
      {"/Dia", 18446744073709551615ull, true},  // would wrap to -1
      {"/Inf_MaxScore", INT_MAX, false},
      {"/Inf_Ticket", 99, false},  // more than the ticket maximum
      {"/Ore_Accum", {INT_MAX, INT_MIN, 0}, false},
      {"/Gold", amount("-15", 3), false},
      {"/Gold", amount("0", -1999), false},  // precision 2000
      {"/Gold", amount("0", -2000), true},
      {"/Gold", amount("0", -100000), true},
      {"/Gold", amount("abc", -100000), true},  // reads as that zero
      {"/Gold", amount(std::string(2000, '7'), 0), false},
      {"/Gold", amount("-" + std::string(2000, '7'), 0), false},
      {"/Gold", amount(std::string(2001, '7'), 0), true},
      {"/Gold", amount("5", 100001), false},
      {"/Gold", amount("1", INT_MIN), false},
      {cool, 3.4028234663852886e38, false},  // the largest float
      {cool, 1.401298464324817e-45, false},  // the smallest
      {cool, -0.5, true},                    // an interval the power rating would divide by
      {cool, 0, true},
      {cool, -0.0, true},
      {cool, 7, false},
      {cool, 1e39, true},   // infinity as a float
      {cool, 1e-50, true},  // zero as a float
      {"/My_nickname", std::string(text, 'n'), false},
      {"/My_nickname", std::string(text + 1, 'n'), true},
      {"/My_Email", std::string(2 * text, 'e'), true},
      {"/My_passward", std::string(text + 1, 'p'), true},
      {"/Drone_s/2/Type", std::string(text + 1, 't'), true},
      {"/Ore_Accum", std::vector<int>(list, 1), false},
      {"/Ore_Accum", std::vector<int>(list + 1, 1), true},
      {"/OreAccumBonus_Get", std::vector<bool>(list + 1, true), true},
      {"/Inforce_lv", std::vector<int>(100000, 0), true},
  };
  const SaveData written = FullRecord();
  SaveData base;
  base.Drone_s = Drone_manager::EmptyTable();
  const OrderedJson base_json = OrderedJson::parse(base.ToText());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at + " = " + c.value.dump().substr(0, 60));
    const OrderedJson::json_pointer at(c.at), member(c.at.substr(0, c.at.find('/', 1)));
    OrderedJson j = OrderedJson::parse(written.ToText());
    j[at] = c.value;
    std::vector<std::string> problems;
    std::optional<SaveData> d = SaveData::FromText(j.dump(), base, &problems);
    ASSERT_TRUE(d);
    const OrderedJson read = OrderedJson::parse(d->ToText());
    if (c.damaged) {
      EXPECT_EQ(problems, std::vector<std::string>{member.to_string().substr(1)});
      EXPECT_EQ(read[at], base_json[at]);
      // Only the damaged value is lost: a drone table keeps every other value of the record.
      OrderedJson rest = read;
      rest[at] = c.value;
      EXPECT_EQ(rest[member], j[member]);
    } else {
      EXPECT_TRUE(problems.empty()) << problems.front();
      EXPECT_EQ(read[at], c.value);
    }
  }
}

// Whatever the game can hold within the bounds, it writes in a text that the reader takes back
// whole: the longest texts (escaped to six bytes a byte), the longest lists, the longest
// amounts, and exponents and floats at their limits.
TEST(SaveRecordTest, RecordAtEveryBoundIsWrittenAndReadBack) {
  SaveData d = FullRecord();
  const std::string control(SaveData::kMaxTextBytes, '\x01');  // written as \u0001
  d.My_nickname = d.My_Email = d.My_passward = control;
  for (Drone_Inform& t : d.Drone_s) {
    t.Type = control;
    for (Degree_List& g : t.degree_inform) {
      g.Degree = control;
      for (balance_inform& c : g.Drone_inform) {
        c.Star = control;
        c.Attack_Cool = std::numeric_limits<float>::denorm_min();
      }
    }
  }
  d.Drone_s[1].degree_inform[0].Drone_inform[0].Attack_Cool = std::numeric_limits<float>::max();
  d.Gold = BigNumber::FromParts("-" + std::string(2000, '9'), INT_MIN).value();
  d.Accum_Gold = BigNumber::FromParts(std::string(2000, '9'), INT_MAX).value();
  d.Ruby = BigNumber::FromParts(0, -1999);
  d.Ore_Accum.assign(SaveData::kMaxListEntries, INT_MIN);
  d.OreAccumBonus_Get.assign(SaveData::kMaxListEntries, false);
  d.Weapon_Lv = d.Upgrade_Lv = d.Inforce_lv = d.Ore_Accum;
  d.DroneSelected_Item.assign(SaveData::kMaxListEntries, {Drone_type::Laser, 4, 3});
  d.DroneSlot_Unlock = d.OreAccumBonus_Get;
  const std::string written = d.ToText();
  EXPECT_LE(written.size(), kMaxSaveBytes);
  std::vector<std::string> problems;
  std::optional<SaveData> back = SaveData::FromText(written, SaveData{}, &problems);
  ASSERT_TRUE(back);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(back->ToText(), written);
}

TEST(SaveRecordTest, TextLongerThanTheLimitIsRefusedUnread) {
  const std::string record = FullRecord().ToText();
  std::string padded = record;
  padded.resize(kMaxSaveBytes, ' ');  // white space after the object is valid JSON
  EXPECT_TRUE(SaveData::FromText(padded, SaveData{}));
  padded.push_back(' ');
  EXPECT_FALSE(SaveData::FromText(padded, SaveData{}));
}

TEST(SaveRecordTest, TwentyFourMembersNamedWhenTheObjectIsEmpty) {
  std::vector<std::string> problems;
  SaveData base = FullRecord();
  std::optional<SaveData> d = SaveData::FromText("{}", base, &problems);
  ASSERT_TRUE(d);
  EXPECT_EQ(problems.size(), 24u);
  EXPECT_EQ(*d, base);
}

TEST(SaveRecordTest, LanguageNumbers) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"Korean", 0},  {"English", 1}, {"Japanese", 2},
      {"Chinese", 3}, {"Russian", 4}, {"Portuguese (Brazil)", 5},
      {"Spanish", 6}, {"French", 7},  {"Klingon", 0},
      {"", 0},        {"korean", 0},  {"Portuguese", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveData::Language_to_int(c.name), c.number) << c.name;
}

}  // namespace

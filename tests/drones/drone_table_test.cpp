// The drone balance table read from the "Drone" text: rows map to type and grade, each star takes
// three columns, white space and extra columns are tolerated, a damaged row or value leaves its
// cells as they were, and the shipped table is whole and within the ranges the panels can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "drones/drone_manager.h"
#include "platform/resources.h"

namespace {

// Row r, star s holds damage 1000 r + 10 s + 1, interval r + s / 10 + 0.05 and radius s + 1, so
// every cell tells where it was read from.
std::vector<std::vector<std::string>> DistinctRows() {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < 15; r++) {
    std::vector<std::string> row;
    for (int s = 0; s < 4; s++) {
      row.push_back(std::to_string(1000 * r + 10 * s + 1));
      row.push_back(std::to_string(r) + "." + std::to_string(s) + "5");
      row.push_back(std::to_string(s + 1));
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Join(const std::vector<std::vector<std::string>>& rows, const std::string& tab,
                 const std::string& line_end) {
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); i++) text += (i ? tab : "") + row[i];
    text += line_end;
  }
  return text;
}

balance_inform& Cell(std::vector<Drone_Inform>& t, int type, int grade, int star) {
  return t[size_t(type)].degree_inform[size_t(grade)].Drone_inform[size_t(star)];
}

void ExpectDistinctValues(std::vector<Drone_Inform>& table) {
  for (int r = 0; r < 15; r++) {
    for (int s = 0; s < 4; s++) {
      const balance_inform& c = Cell(table, r / 5, r % 5, s);
      EXPECT_EQ(c.Dmg_value, 1000 * r + 10 * s + 1) << r << "/" << s;
      EXPECT_EQ(c.Attack_Cool, std::stof(std::to_string(r) + "." + std::to_string(s) + "5"))
          << r << "/" << s;
      EXPECT_EQ(c.Boom_range, s + 1) << r << "/" << s;
    }
  }
}

TEST(DroneTableTest, RowsFillTypeAndGradeInFileOrder) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"plain", Join(DistinctRows(), "\t", "\n")},
      {"no final line feed",
       [] {
         std::string t = Join(DistinctRows(), "\t", "\n");
         t.pop_back();
         return t;
       }()},
      {"carriage returns", Join(DistinctRows(), "\t", "\r\n")},
      {"spaces around values", Join(DistinctRows(), " \t ", " \n")},
      {"byte-order mark", "\xEF\xBB\xBF" + Join(DistinctRows(), "\t", "\n")},
      {"extra columns and rows",
       [] {
         auto rows = DistinctRows();
         for (auto& row : rows) row.insert(row.end(), {"999", "x", ""});
         rows.push_back(std::vector<std::string>(12, "7"));
         return Join(rows, "\t", "\n");
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Drone_Inform> table = Drone_manager::EmptyTable();
    Cell(table, 1, 3, 2).Item_Gasu = 6;
    EXPECT_TRUE(Drone_manager::ParseTable(c.text, table));
    ExpectDistinctValues(table);
    EXPECT_EQ(Cell(table, 1, 3, 2).Item_Gasu, 6);  // counts are not the resource's
    EXPECT_EQ(table[2].Type, "Laser");
  }
}

TEST(DroneTableTest, ARowOfTenOnePointFiveAndThree) {
  std::vector<std::vector<std::string>> rows = DistinctRows();
  rows[7][0] = "10";
  rows[7][1] = "1.5";
  rows[7][2] = "3";
  std::vector<Drone_Inform> table = Drone_manager::EmptyTable();
  ASSERT_TRUE(Drone_manager::ParseTable(Join(rows, "\t", "\n"), table));
  const balance_inform& c = Cell(table, 1, 2, 0);  // row 7: Cannon, grade 2
  EXPECT_EQ(c.Dmg_value, 10);
  EXPECT_EQ(c.Attack_Cool, 1.5f);
  EXPECT_EQ(c.Boom_range, 3);
}

// A damaged value spoils only the star it belongs to; the parse says the text was damaged.
TEST(DroneTableTest, DamagedValuesLeaveTheirCellsAlone) {
  const struct {
    const char* name;
    int row, column;
    const char* value;
  } cases[] = {
      {"letters", 3, 0, "abc"},
      {"decimal comma", 4, 4, "0,8"},
      {"fraction in an integer column", 5, 2, "3.5"},
      {"empty", 9, 9, ""},
      {"endless interval", 11, 1, "inf"},
      {"not a number", 12, 7, "nan"},
      {"too large", 13, 10, "1e400"},
      {"zero interval", 6, 4, "0"},
      {"negative zero interval", 8, 1, "-0"},
      {"negative interval", 14, 10, "-0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::string>> rows = DistinctRows();
    rows[size_t(c.row)][size_t(c.column)] = c.value;
    std::vector<Drone_Inform> table = Drone_manager::EmptyTable();
    balance_inform& spoiled = table[size_t(c.row / 5)]
                                  .degree_inform[size_t(c.row % 5)]
                                  .Drone_inform[size_t(c.column / 3)];
    spoiled.reload(-1, 2.5f, -2);
    EXPECT_FALSE(Drone_manager::ParseTable(Join(rows, "\t", "\n"), table));
    EXPECT_EQ(spoiled.Dmg_value, -1);
    EXPECT_EQ(spoiled.Attack_Cool, 2.5f);
    EXPECT_EQ(spoiled.Boom_range, -2);
    // Its neighbour in the same row is read.
    const int other = (c.column / 3 + 1) % 4;
    EXPECT_EQ(Cell(table, c.row / 5, c.row % 5, other).Dmg_value, 1000 * c.row + 10 * other + 1);
  }
}

TEST(DroneTableTest, MissingRowsKeepTheirCells) {
  std::vector<std::vector<std::string>> rows = DistinctRows();
  rows.resize(14);
  std::vector<Drone_Inform> table = Drone_manager::EmptyTable();
  Cell(table, 2, 4, 3).reload(5, 0.5f, 2);
  EXPECT_FALSE(Drone_manager::ParseTable(Join(rows, "\t", "\n"), table));
  EXPECT_EQ(Cell(table, 2, 3, 3).Dmg_value, 1000 * 13 + 31);
  EXPECT_EQ(Cell(table, 2, 4, 3).Dmg_value, 5);
  EXPECT_EQ(Cell(table, 2, 4, 3).Attack_Cool, 0.5f);
  ASSERT_EQ(table.size(), 3u);

  EXPECT_FALSE(Drone_manager::ParseTable("", table));
}

// The shipped table: 15 rows of 12 values, every one read, and within the lengths of the panel
// bars (damage 507, interval 0.06, radius 8 fill them).
TEST(DroneTableTest, ShippedTableIsWholeAndInRange) {
  std::optional<std::string> text = resources::LoadText(resources::DefaultAssetDir(), "Drone");
  ASSERT_TRUE(text);
  int rows = 0;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string row = text->substr(start, end - start);
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 11) << "row " << rows;
    rows++;
    start = end + 1;
  }
  EXPECT_EQ(rows, 15);

  std::vector<Drone_Inform> table = Drone_manager::EmptyTable();
  ASSERT_TRUE(Drone_manager::ParseTable(*text, table));
  for (int t = 0; t < 3; t++) {
    for (int g = 0; g < 5; g++) {
      for (int s = 0; s < 4; s++) {
        const balance_inform& c = Cell(table, t, g, s);
        SCOPED_TRACE(testing::Message() << t << "/" << g << "/" << s);
        EXPECT_GT(c.Dmg_value, 0);
        EXPECT_LE(c.Dmg_value, 507);
        EXPECT_GE(c.Attack_Cool, 0.06f);
        EXPECT_GT(c.Boom_range, 0);
        EXPECT_LE(c.Boom_range, 8);
      }
    }
  }
}

}  // namespace

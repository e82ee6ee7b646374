// The kinds of drone: a type (Normal, Cannon, Laser) by a grade (Degree 0 to 4) by a star (0 to
// 3). One row per type and one per grade hold what the game and its builder say of them; every
// count, card index and picture index is derived from the rows, so none is spelled elsewhere.
#pragma once

#include <iterator>

enum class Drone_type : int { Normal = 0, Cannon = 1, Laser = 2, Null = 3 };

// One kind of drone; {Null, 0, 0} is no drone.
struct Item_inform {
  Drone_type type = Drone_type::Null;
  int Degree = 0;
  int Star = 0;
  friend bool operator==(const Item_inform&, const Item_inform&) = default;
};

namespace drone_kinds {

struct TypeRow {
  Drone_type type;
  const char* label;  // the balance table's Type label
  const char* name;   // the information panel's title
  const char* short_name;
  const char* about;
};

inline constexpr TypeRow kTypes[] = {
    {Drone_type::Normal, "Normal", "기본 드론", "기본",
     "균형 잡힌 기본 드론입니다.\n탄환이 닿은 곳에 폭발 피해를 줍니다."},
    {Drone_type::Cannon, "Cannon", "캐논 드론", "캐논",
     "느리지만 강력한 포탄을 발사합니다.\n넓은 범위에 폭발 피해를 줍니다."},
    {Drone_type::Laser, "Laser", "레이저 드론", "레이저",
     "가장 빠르게 공격하는 드론입니다.\n레이저가 닿은 곳이 폭발합니다."},
};

struct GradeRow {
  const char* name;  // common to legendary
};

inline constexpr GradeRow kGrades[] = {{"일반"}, {"고급"}, {"희귀"}, {"영웅"}, {"전설"}};

inline constexpr int kTypeCount = int(std::size(kTypes));
inline constexpr int kGradeCount = int(std::size(kGrades));
inline constexpr int kStarCount = 4;
// Inventory cards: one page per grade, rows by type, columns by star.
inline constexpr int kCardsPerGrade = kTypeCount * kStarCount;
inline constexpr int kKindCount = kGradeCount * kCardsPerGrade;
// One picture per type and grade; the star does not change it.
inline constexpr int kPictureCount = kTypeCount * kGradeCount;

static_assert(kTypeCount == int(Drone_type::Null), "Null follows the real types");
static_assert(kKindCount == 60 && kPictureCount == 15 && kCardsPerGrade == 12,
              "3 types x 5 grades x 4 stars");
static_assert([] {
  for (int t = 0; t < kTypeCount; t++)
    if (int(kTypes[t].type) != t) return false;
  return true;
}());

// The inventory card of a kind: ordered by grade, then type, then star.
constexpr int CardIndex(const Item_inform& i) {
  return i.Star + kStarCount * int(i.type) + kCardsPerGrade * i.Degree;
}
constexpr Item_inform CardKind(int index) {
  return {Drone_type(index % kCardsPerGrade / kStarCount), index / kCardsPerGrade,
          index % kStarCount};
}
static_assert(CardIndex({Drone_type::Laser, 2, 3}) == 35);
static_assert(CardKind(13) == Item_inform{Drone_type::Normal, 1, 1});

// "Normal", "Cannon", "Laser"; "Null" for no drone.
constexpr const char* TypeLabel(Drone_type type) {
  const int t = int(type);
  return t >= 0 && t < kTypeCount ? kTypes[t].label : "Null";
}

constexpr int PictureIndex(Drone_type type, int degree) { return int(type) * kGradeCount + degree; }

}  // namespace drone_kinds

// How fast lifetime gold can plausibly rise: the most gold per minute the balance lab's bots
// earned at each amount of lifetime gold (scripts/balance-report writes the table). A post of
// the Gold statistic that rises faster than the table allows, with a margin, is refused.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vs_server {

class Score_ceiling {
 public:
  // A player may beat the bots: the table's rates count this many times over.
  static constexpr double kMargin = 2.0;
  // Clocks and the client's minute between posts: this much time is added to every gap.
  static constexpr double kGraceSeconds = 60.0;

  // The table's text: lines "LIFETIME_GOLD_FROM GOLD_PER_MINUTE", rising in the first figure,
  // '#' lines and blank lines skipped. False, with the line and reason in `error`, otherwise.
  bool Parse(const std::string& text, std::string& error);
  bool Load(const std::string& path, std::string& error);

  // Whether lifetime gold may go from `from` to `to` in `seconds`. Above ten times the table's
  // last row the bots never played, and nothing is refused.
  bool Allows(double from, double to, double seconds) const;

  const std::vector<std::pair<double, double>>& rows() const { return rows_; }

 private:
  std::vector<std::pair<double, double>> rows_;  // (lifetime gold from, gold per minute)
};

// The lifetime gold a score code stands for: the whole amount below 100000, otherwise its five
// digits times ten to the power of the rest.
double Score_amount(int64_t code);

}  // namespace vs_server

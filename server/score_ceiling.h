// How fast lifetime gold can plausibly rise, from the balance lab's bots (scripts/balance-report
// writes the table): at each amount of lifetime gold, the most gold they earned in one minute
// (a challenge run's payout comes at once) and the fastest they went on from there to the next
// row's amount. A post of the Gold statistic that rises faster than both allow, with a margin,
// is refused.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vs_server {

class ScoreCeiling {
 public:
  // A player may beat the bots: the table's rates count this many times over.
  static constexpr double kMargin = 2.0;
  // Clocks and the client's minute between posts: this much time is added to every gap.
  static constexpr double kGraceSeconds = 60.0;

  struct Row {
    double from = 0;       // lifetime gold from which the row holds
    double peak = 0;       // the most gold earned in one minute
    double sustained = 0;  // gold per minute on the fastest way to the next row
  };

  // The table's text: lines "LIFETIME_GOLD_FROM PEAK_PER_MINUTE SUSTAINED_PER_MINUTE", rising
  // in the first figure, '#' lines and blank lines skipped. False, with the line and reason in
  // `error`, otherwise.
  bool Parse(const std::string& text, std::string& error);
  bool Load(const std::string& path, std::string& error);

  // Whether lifetime gold may go from `from` to `to` in `seconds`: within the peak minute's
  // gain of its row for every minute (never compounded), or growing at the sustained rates row
  // by row. Above ten times the table's last row the bots never played, and nothing is refused.
  bool Allows(double from, double to, double seconds) const;

  const std::vector<Row>& rows() const { return rows_; }

 private:
  size_t RowOf(double gold) const;
  std::vector<Row> rows_;
};

// The lifetime gold a score code stands for: the whole amount below 100000, otherwise its five
// digits times ten to the power of the rest.
double ScoreAmount(int64_t code);

}  // namespace vs_server

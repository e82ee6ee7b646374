// How much lifetime gold an account can plausibly hold at its age, from the balance lab's bots
// (scripts/balance-report writes the table): at each account age, the most lifetime gold any bot
// had by then. A Gold post above kMargin times that is refused. The account's age is the only
// clock, so each post is judged on its own: posting more often gains nothing, and nothing adds up
// from one post to the next. Past the table's last age the bound keeps growing at the pace of the
// table's last hour, so no amount is ever beyond judging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vs_server {

class ScoreCeiling {
 public:
  // A player may beat the bots: this many times the fastest bot's gold is still plausible.
  static constexpr double kMargin = 2.0;
  // The pace past the table is measured over this much of its end.
  static constexpr double kTailMinutes = 60.0;

  struct Row {
    double minutes = 0;  // account age
    double gold = 0;     // the most lifetime gold any bot had by then
  };

  // The table's text: lines "MINUTES LIFETIME_GOLD", the minutes rising and the gold never
  // falling, '#' lines and blank lines skipped; the gold must rise over the last kTailMinutes.
  // False, with the line and reason in `error`, otherwise.
  bool Parse(const std::string& text, std::string& error);
  bool Load(const std::string& path, std::string& error);

  // log10 of the most lifetime gold an account `age_seconds` old may hold. Between rows an age
  // counts as the next row's (the bots are sampled once a minute).
  double LimitLog10(double age_seconds) const;
  // Whether an account that old may post `code` (a valid score code).
  bool Allows(int64_t code, double age_seconds) const;

  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
  double decades_per_minute_ = 0;  // past the last row
};

// log10 of the lifetime gold a score code stands for (the whole amount below 100000, otherwise
// its five digits times ten to the power of the rest); -infinity for 0.
double ScoreLog10(int64_t code);

// The table the project ships (docs/balance/score_ceiling.txt), built into the server.
const char* ShippedScoreCeiling();

}  // namespace vs_server

/*
 * Reads a table of ages and gold, checks it, and turns an account's age into the highest log10 of
 * gold it may post. Parsing fills local rows and stores them with the slope only after every check
 * passes, so a refused table leaves the former one in force. Limits and scores are compared as
 * log10 because a score code can stand for amounts far beyond a double. A table must have been
 * parsed before a limit is asked for, as the lookup reads the last row.
 */
#include "score_ceiling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace vs_server {

namespace {

// The whole word must be a number: 12x stops the conversion early and is refused, as are inf, nan
// and negatives.
bool ReadNumber(std::istringstream& in, double& v) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  v = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && std::isfinite(v) && v >= 0;
}

std::string AtLine(int n, const std::string& why) {
  return "line " + std::to_string(n) + ": " + why;
}

}  // namespace

bool ScoreCeiling::Parse(const std::string& text, std::string& error) {
  std::vector<Row> rows;
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); n++) {
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream in(line);
    Row row;
    std::string rest;
    if (!ReadNumber(in, row.minutes) || !ReadNumber(in, row.gold) || (in >> rest)) {
      error = AtLine(n, "want two numbers >= 0, MINUTES LIFETIME_GOLD");
      return false;
    }
    // Equal minutes are refused too: the lookup is a binary search over rising ages.
    if (!rows.empty() && row.minutes <= rows.back().minutes) {
      error = AtLine(n, "the minutes must rise from row to row");
      return false;
    }
    if (!rows.empty() && row.gold < rows.back().gold) {
      error = AtLine(n, "lifetime gold never falls: the most any bot had cannot either");
      return false;
    }
    rows.push_back(row);
  }
  if (rows.empty()) {
    error = "no rows";
    return false;
  }
  // The pace of the last kTailMinutes, from the first row inside them that holds any gold.
  const Row& last = rows.back();
  auto from = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
    return r.minutes >= last.minutes - kTailMinutes && r.gold > 0;
  });
  // Guards the division below against a zero span and the slope against being flat.
  if (from == rows.end() || from->minutes == last.minutes || from->gold == last.gold) {
    error = "the gold must rise over the table's last " + std::to_string(int(kTailMinutes)) +
            " minutes, to go on from there";
    return false;
  }
  // Gold going from 1e6 to 1e8 over 60 minutes gives 2 / 60, about 0.033 decades a minute.
  decades_per_minute_ =
      (std::log10(last.gold) - std::log10(from->gold)) / (last.minutes - from->minutes);
  rows_ = std::move(rows);
  return true;
}

bool ScoreCeiling::Load(const std::string& path, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << f.rdbuf();
  if (!Parse(text.str(), error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

double ScoreCeiling::LimitLog10(double age_seconds) const {
  const double minutes = std::max(0.0, age_seconds) / 60.0;
  const Row& last = rows_.back();
  double gold_log10;
  if (minutes <= last.minutes) {
    // Finds the first row at or after the age: 630 seconds is 10.5 minutes and takes the row for
    // 11. The test above ensures there is one.
    auto row = std::lower_bound(rows_.begin(), rows_.end(), minutes,
                                [](const Row& r, double m) { return r.minutes < m; });
    gold_log10 = row->gold > 0 ? std::log10(row->gold) : -std::numeric_limits<double>::infinity();
  } else {
    gold_log10 = std::log10(last.gold) + decades_per_minute_ * (minutes - last.minutes);
  }
  return gold_log10 + std::log10(kMargin);
}

bool ScoreCeiling::Allows(int64_t code, double age_seconds) const {
  return code <= 0 || ScoreLog10(code) <= LimitLog10(age_seconds);
}

double ScoreLog10(int64_t code) {
  if (code <= 0) return -std::numeric_limits<double>::infinity();
  if (code < 100000) return std::log10(double(code));
  // Code 1234567 is 34567 times 10^12, so about 4.54 + 12 = 16.54.
  return std::log10(double(code % 100000)) + double(code / 100000);
}

}  // namespace vs_server

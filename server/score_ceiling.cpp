#include "score_ceiling.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vs_server {

namespace {

bool ReadNumber(std::istringstream& in, double& v) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  v = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && std::isfinite(v) && v >= 0;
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
    if (!ReadNumber(in, row.from) || !ReadNumber(in, row.peak) || !ReadNumber(in, row.sustained) ||
        (in >> rest)) {
      error = "line " + std::to_string(n) +
              ": want three numbers >= 0, LIFETIME_GOLD_FROM PEAK_PER_MINUTE SUSTAINED_PER_MINUTE";
      return false;
    }
    if (!rows.empty() && row.from <= rows.back().from) {
      error = "line " + std::to_string(n) + ": the lifetime gold must rise from row to row";
      return false;
    }
    rows.push_back(row);
  }
  if (rows.empty()) {
    error = "no rows";
    return false;
  }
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

size_t ScoreCeiling::RowOf(double gold) const {
  size_t row = 0;
  while (row + 1 < rows_.size() && rows_[row + 1].from <= gold) row++;
  return row;
}

bool ScoreCeiling::Allows(double from, double to, double seconds) const {
  if (to <= from) return true;
  // The score code keeps five digits, so the stored best may read up to a digit low.
  double gold = from * (1.0 + 1e-4);
  double minutes = (std::max(0.0, seconds) + kGraceSeconds) / 60.0;
  const double unknown = rows_.back().from * 10.0;
  if (gold >= unknown || to - gold <= rows_[RowOf(gold)].peak * kMargin * minutes) return true;
  // Gold grows at its row's sustained rate until it reaches the next row, whose rate then holds.
  while (gold < to) {
    if (gold >= unknown) return true;
    const size_t row = RowOf(gold);
    const double rate = rows_[row].sustained * kMargin;
    const double next = row + 1 < rows_.size() ? rows_[row + 1].from : unknown;
    if (rate <= 0) return false;
    const double need = (std::min(next, to) - gold) / rate;
    if (need >= minutes) return gold + rate * minutes >= to;
    gold = std::min(next, to);
    minutes -= need;
  }
  return true;
}

double ScoreAmount(int64_t code) {
  if (code < 100000) return double(code);
  return double(code % 100000) * std::pow(10.0, double(code / 100000));
}

}  // namespace vs_server

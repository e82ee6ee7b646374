/*
 * Keeps named metrics and writes them out as Prometheus text. A getter finds or creates a metric
 * under the registry's mutex and returns a reference; callers then update it through relaxed
 * atomics without that mutex. Render takes the mutex, walks the families and reads the current
 * values, so updates can land while it runs and its output is not one frozen moment.
 */
#include "metrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vs_server::metrics {

namespace {

std::string Number(double value) {
  char text[400];  // fixed notation of any double
  // Writes the shortest fixed digits that read back as the same double, independent of locale:
  // 0.0005 stays 0.0005.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return ec == std::errc() ? std::string(text, end) : "NaN";
}

// Label values may hold anything; the format escapes backslash, quote and newline.
void AppendLabelValue(std::string& out, const std::string& value) {
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
}

// `{a="1",b="2"}`, with `extra` (a histogram's le) last; nothing for no labels at all.
std::string LabelText(const Labels& labels, const std::pair<std::string, std::string>* extra) {
  if (labels.empty() && extra == nullptr) return "";
  std::string out = "{";
  auto add = [&](const std::pair<std::string, std::string>& label) {
    // The opening brace is already in out, so a size above 1 means an earlier label needs a comma
    // after it.
    if (out.size() > 1) out += ',';
    out += label.first + "=\"";
    AppendLabelValue(out, label.second);
    out += '"';
  };
  for (const auto& label : labels) add(label);
  if (extra != nullptr) add(*extra);
  return out + "}";
}

// Help text escapes backslash and newline.
std::string HelpText(std::string_view help) {
  std::string out;
  for (char c : help) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

}  // namespace

// bounds_ is declared before counts_, so its size is known when the array is allocated. Sorting
// matters because Observe does a binary search.
Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), counts_(new std::atomic<uint64_t>[bounds_.size() + 1]) {
  std::sort(bounds_.begin(), bounds_.end());
  for (size_t i = 0; i <= bounds_.size(); ++i) counts_[i] = 0;
}

void Histogram::Observe(double seconds) {
  // Finds the first bound not below the value, so a value equal to a bound counts under it, as
  // "le" requires. With LatencyBounds, 0.25 goes to index 8, 0.3 to index 9 and 12 to index 14,
  // the +Inf slot.
  size_t bucket = std::lower_bound(bounds_.begin(), bounds_.end(), seconds) - bounds_.begin();
  counts_[bucket].fetch_add(1, std::memory_order_relaxed);
  // The sum is kept in whole nanoseconds so one integer add suffices: 0.0025 s adds 2500000.
  // Negative values are counted in a bucket but left out of the unsigned sum.
  if (seconds > 0) sum_nanos_.fetch_add(std::llround(seconds * 1e9), std::memory_order_relaxed);
}

std::vector<uint64_t> Histogram::CumulativeCounts() const {
  std::vector<uint64_t> out;
  uint64_t total = 0;
  for (size_t i = 0; i <= bounds_.size(); ++i) {
    // Slots hold separate counts and are added up only here: 1, 0, 2 becomes 1, 1, 3. Running
    // totals cannot decrease along the list, even if observations arrive during the loop.
    total += counts_[i].load(std::memory_order_relaxed);
    out.push_back(total);
  }
  return out;
}

double Histogram::Sum() const { return sum_nanos_.load(std::memory_order_relaxed) / 1e9; }

std::vector<double> LatencyBounds() {
  return {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

// The caller must hold mutex_. The returned reference stays valid as families are added, since map
// nodes do not move.
Registry::Family& Registry::FamilyOf(std::string_view name, std::string_view help, Kind kind) {
  auto found = families_.find(name);
  if (found == families_.end())
    found = families_.emplace(std::string(name), Family{kind, std::string(help), {}, {}, {}}).first;
  if (found->second.kind != kind) std::abort();  // one name, two kinds: a bug in the caller
  return found->second;
}

Counter& Registry::GetCounter(std::string_view name, std::string_view help, const Labels& labels) {
  std::lock_guard lock(mutex_);
  // Labels compare as an ordered list, so the same pairs in another order make a separate metric.
  // A new key starts as a null slot, filled just below.
  auto& slot = FamilyOf(name, help, Kind::kCounter).counters[labels];
  if (!slot) slot = std::make_unique<Counter>();
  return *slot;
}

Gauge& Registry::GetGauge(std::string_view name, std::string_view help, const Labels& labels) {
  std::lock_guard lock(mutex_);
  auto& slot = FamilyOf(name, help, Kind::kGauge).gauges[labels];
  if (!slot) slot = std::make_unique<Gauge>();
  return *slot;
}

Histogram& Registry::GetHistogram(std::string_view name, std::string_view help,
                                  const Labels& labels, const std::vector<double>& bounds) {
  std::lock_guard lock(mutex_);
  auto& slot = FamilyOf(name, help, Kind::kHistogram).histograms[labels];
  // The bounds count only on first creation; later calls with the same name and labels get the
  // existing buckets, whatever bounds they pass.
  if (!slot) slot = std::make_unique<Histogram>(bounds);
  return *slot;
}

std::string Registry::Render() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& [name, family] : families_) {
    // Indexed by Kind, so the order must match that enum.
    static const char* const kTypes[] = {"counter", "gauge", "histogram"};
    out += "# HELP " + name + " " + HelpText(family.help) + "\n";
    out += "# TYPE " + name + " " + kTypes[static_cast<int>(family.kind)] + "\n";
    for (const auto& [labels, counter] : family.counters)
      out += name + LabelText(labels, nullptr) + " " + std::to_string(counter->Value()) + "\n";
    for (const auto& [labels, gauge] : family.gauges)
      out += name + LabelText(labels, nullptr) + " " + std::to_string(gauge->Value()) + "\n";
    for (const auto& [labels, histogram] : family.histograms) {
      std::vector<uint64_t> counts = histogram->CumulativeCounts();
      const std::vector<double>& bounds = histogram->bounds();
      for (size_t i = 0; i < counts.size(); ++i) {
        // counts has one more entry than bounds; that last one is labelled +Inf.
        std::pair<std::string, std::string> le{"le",
                                               i < bounds.size() ? Number(bounds[i]) : "+Inf"};
        out += name + "_bucket" + LabelText(labels, &le) + " " + std::to_string(counts[i]) + "\n";
      }
      out += name + "_sum" + LabelText(labels, nullptr) + " " + Number(histogram->Sum()) + "\n";
      // Uses the last running total, so _count equals the +Inf bucket. The sum is loaded
      // separately and may differ by observations in flight.
      out +=
          name + "_count" + LabelText(labels, nullptr) + " " + std::to_string(counts.back()) + "\n";
    }
  }
  return out;
}

// Built on the first call, which C++ makes thread-safe.
Registry& DefaultRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace vs_server::metrics

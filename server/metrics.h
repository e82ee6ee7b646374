// Counters, gauges and histograms for the server's Prometheus text endpoint. A metric is made (or
// found again) by name and labels once, and the reference it returns lives as long as its
// registry: keep it and update it with atomics, no lock on the hot path.
//
//   metrics::Counter& refused = metrics::DefaultRegistry().GetCounter(
//       "veinstrike_ceiling_refusals_total", "Gold posts refused as implausible");
//   refused.Increment();
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vs_server::metrics {

// Label names and values, in the order they are written.
using Labels = std::vector<std::pair<std::string, std::string>>;

class Counter {
 public:
  void Increment(uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
  uint64_t Value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> value_{0};
};

class Gauge {
 public:
  void Add(int64_t n) { value_.fetch_add(n, std::memory_order_relaxed); }
  void Set(int64_t n) { value_.store(n, std::memory_order_relaxed); }
  int64_t Value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> value_{0};
};

// Observations in seconds, counted in buckets with the given upper bounds (ascending).
class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  void Observe(double seconds);
  // Cumulative counts per bound, then the total count; the sum in seconds.
  std::vector<uint64_t> CumulativeCounts() const;
  double Sum() const;
  const std::vector<double>& bounds() const { return bounds_; }

 private:
  std::vector<double> bounds_;
  std::unique_ptr<std::atomic<uint64_t>[]> counts_;  // one per bound, then one for +Inf
  std::atomic<uint64_t> sum_nanos_{0};
};

// Request latencies: half a millisecond to ten seconds.
std::vector<double> LatencyBounds();

class Registry {
 public:
  // The same name and labels give the same metric. A name keeps the kind and help text it was
  // first made with; asking for it as another kind is a programming error and aborts.
  Counter& GetCounter(std::string_view name, std::string_view help, const Labels& labels = {});
  Gauge& GetGauge(std::string_view name, std::string_view help, const Labels& labels = {});
  Histogram& GetHistogram(std::string_view name, std::string_view help, const Labels& labels,
                          const std::vector<double>& bounds);

  // The Prometheus text exposition format (version 0.0.4), metrics sorted by name.
  std::string Render() const;

 private:
  enum class Kind { kCounter, kGauge, kHistogram };
  struct Family {
    Kind kind;
    std::string help;
    std::map<Labels, std::unique_ptr<Counter>> counters;
    std::map<Labels, std::unique_ptr<Gauge>> gauges;
    std::map<Labels, std::unique_ptr<Histogram>> histograms;
  };
  Family& FamilyOf(std::string_view name, std::string_view help, Kind kind);

  mutable std::mutex mutex_;
  std::map<std::string, Family, std::less<>> families_;
};

// The process's registry, served by the metrics endpoint.
Registry& DefaultRegistry();

}  // namespace vs_server::metrics

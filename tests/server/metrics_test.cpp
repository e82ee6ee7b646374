/*
 * Fills a registry with metrics and compares its whole rendered text, so order, escaping and
 * number format are all fixed. Metrics are reached through the registry by name and labels, and
 * asking again returns the same object.
 */
#include "metrics.h"

#include <gtest/gtest.h>

namespace vs_server::metrics {
namespace {

TEST(Metrics, SameNameAndLabelsGiveOneMetricRenderedInTheTextFormat) {
  Registry registry;
  Counter& ok = registry.GetCounter("vs_requests_total", "Requests answered", {{"status", "200"}});
  // The 2 added here and the 1 below make 3, and the first help text is kept.
  registry.GetCounter("vs_requests_total", "ignored", {{"status", "200"}}).Increment(2);
  ok.Increment();
  registry.GetCounter("vs_requests_total", "", {{"status", "4\"0\\4\n"}}).Increment();
  registry.GetGauge("vs_open", "Open\nconnections").Set(-3);
  EXPECT_EQ(ok.Value(), 3u);
  // Metrics come out by name, not in order of creation: vs_open was made last.
  EXPECT_EQ(registry.Render(),
            "# HELP vs_open Open\\nconnections\n"
            "# TYPE vs_open gauge\n"
            "vs_open -3\n"
            "# HELP vs_requests_total Requests answered\n"
            "# TYPE vs_requests_total counter\n"
            "vs_requests_total{status=\"200\"} 3\n"
            "vs_requests_total{status=\"4\\\"0\\\\4\\n\"} 1\n");
}

TEST(Metrics, HistogramBucketsAreCumulativeAndABoundHoldsItsOwnValue) {
  Registry registry;
  Histogram& latency =
      registry.GetHistogram("vs_seconds", "Latency", {{"route", "GET /x"}}, {0.01, 0.1});
  // Two values are at most 0.01 and four at most 0.1; only +Inf counts the 3.0.
  for (double seconds : {0.005, 0.01, 0.05, 0.1, 3.0}) latency.Observe(seconds);
  EXPECT_EQ(registry.Render(),
            "# HELP vs_seconds Latency\n"
            "# TYPE vs_seconds histogram\n"
            "vs_seconds_bucket{route=\"GET /x\",le=\"0.01\"} 2\n"
            "vs_seconds_bucket{route=\"GET /x\",le=\"0.1\"} 4\n"
            "vs_seconds_bucket{route=\"GET /x\",le=\"+Inf\"} 5\n"
            "vs_seconds_sum{route=\"GET /x\"} 3.165\n"
            "vs_seconds_count{route=\"GET /x\"} 5\n");
}

}  // namespace
}  // namespace vs_server::metrics

// The store measurements both engines run, so their figures compare like with like.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "store.h"

namespace vs_server {

// One 8 KiB cloud save written over the last, as a player saving again and again.
inline void PutSave8KiB(Store& store, benchmark::State& state) {
  std::string data(8192, 's');
  int64_t version = 0;
  for (auto _ : state)
    if (store.PutSave("1", "mysave", version, data, 0, 5, version) != StoreStatus::Ok)
      return state.SkipWithError("put failed");
}

// A rising best each time: every post writes.
inline void PostRisingBest(Store& store, benchmark::State& state) {
  StatRow row;
  int64_t value = 0;
  for (auto _ : state) {
    ++value;
    if (store.PostBest("1", "Gold", value, value, value, row) != StoreStatus::Ok)
      return state.SkipWithError("post failed");
  }
}

}  // namespace vs_server

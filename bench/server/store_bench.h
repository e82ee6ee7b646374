// The store measurements both engines run, so their figures compare like with like.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "store.h"

namespace vs_server {

// One 8 KiB cloud save written over the last, as a player saving again and again.
inline void Put_save_8KiB(Store& store, benchmark::State& state) {
  std::string data(8192, 's');
  int64_t version = 0;
  for (auto _ : state)
    if (store.Put_save("1", "mysave", version, data, 0, 5, version) != Store_status::Ok)
      return state.SkipWithError("put failed");
}

// A rising best each time: every post writes.
inline void Post_rising_best(Store& store, benchmark::State& state) {
  Stat_row row;
  int64_t value = 0;
  for (auto _ : state) {
    ++value;
    if (store.Post_best("1", "Gold", value, value, value, row) != Store_status::Ok)
      return state.SkipWithError("post failed");
  }
}

}  // namespace vs_server

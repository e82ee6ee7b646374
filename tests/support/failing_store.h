// A store whose every operation fails, for tests to derive a fake from that overrides only what
// its case needs.
#pragma once

#include "store.h"

namespace test_support {

using vs_server::AccountRow;
using vs_server::SaveRow;
using vs_server::SaveVersion;
using vs_server::StatRow;
using vs_server::StoreStatus;

// Gives each operation a fixed failure answer: Ping returns false and the others
// StoreStatus::Failed, whatever the arguments. The parameters are unnamed because nothing reads or
// writes them, so an output reference keeps the value the caller gave it. The class holds no state
// of its own, so one call never changes the answer of the next, and a derived fake's overrides
// need no setup here.
class FailingStore : public vs_server::Store {
 public:
  // Ping has no StoreStatus to return, so false is its form of failure.
  bool Ping() override { return false; }
  StoreStatus ReadMeta(const std::string&, std::string&) override { return StoreStatus::Failed; }
  StoreStatus WriteMeta(const std::string&, const std::string&) override {
    return StoreStatus::Failed;
  }
  // The count is not set to zero: a caller that starts it at 7 still has 7 after the call.
  StoreStatus CountAccounts(int64_t&) override { return StoreStatus::Failed; }
  StoreStatus CreateAccount(const AccountRow&, int64_t) override { return StoreStatus::Failed; }
  StoreStatus FindAccount(const std::string&, AccountRow&) override { return StoreStatus::Failed; }
  StoreStatus PutTransferCode(const std::string&, const std::string&, int64_t) override {
    return StoreStatus::Failed;
  }
  StoreStatus RedeemTransferCode(const std::string&, int64_t, const std::string&,
                                 AccountRow&) override {
    return StoreStatus::Failed;
  }
  StoreStatus PostBest(const std::string&, const std::string&, int64_t, int64_t, int64_t,
                       StatRow&) override {
    return StoreStatus::Failed;
  }
  StoreStatus PlayerStats(const std::string&, std::vector<StatRow>&) override {
    return StoreStatus::Failed;
  }
  // The vector is not cleared either, so rows from an earlier call stay in it.
  StoreStatus AllStats(const std::string&, std::vector<StatRow>&) override {
    return StoreStatus::Failed;
  }
  StoreStatus SetBanned(const std::string&, bool, int64_t) override { return StoreStatus::Failed; }
  StoreStatus RemoveStat(const std::string&, const std::string&, int64_t) override {
    return StoreStatus::Failed;
  }
  StoreStatus SetStat(const std::string&, const std::string&, int64_t, int64_t) override {
    return StoreStatus::Failed;
  }
  // Neither the list nor the number after it moves, so a caller can repeat the call with the same
  // variables.
  StoreStatus BoardChanges(int64_t, std::vector<std::string>&, int64_t&) override {
    return StoreStatus::Failed;
  }
  StoreStatus SaveNames(const std::string&, std::vector<std::string>&) override {
    return StoreStatus::Failed;
  }
  StoreStatus GetSave(const std::string&, const std::string&, SaveRow&) override {
    return StoreStatus::Failed;
  }
  // A fake whose case reads the last argument after a successful save must override this and set
  // it.
  StoreStatus PutSave(const std::string&, const std::string&, int64_t, const std::string&, int64_t,
                      int, int64_t&) override {
    return StoreStatus::Failed;
  }
  StoreStatus SaveVersions(const std::string&, const std::string&,
                           std::vector<SaveVersion>&) override {
    return StoreStatus::Failed;
  }
};

}  // namespace test_support

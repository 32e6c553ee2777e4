#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/keychain/keychain.h"

namespace corvane::test {

// The real file keychain (in the fake platform's data directory) that records every call and can
// be told to answer a call with a status of the test's choosing instead.
class FakeKeychain : public platform::Keychain {
 public:
  struct Call {
    std::string operation;  // "add", "copyMatching" or "update"
    platform::KeychainAttributes attributes;
    platform::KeychainAttributes changes;  // for "update"
  };

  platform::OSStatus add(const platform::KeychainAttributes& attributes) override {
    record({"add", attributes, {}});
    if (addStatus) return *addStatus;
    return platform::linuxKeychain().add(attributes);
  }

  platform::OSStatus copyMatching(const platform::KeychainAttributes& query,
                                  std::optional<std::vector<std::uint8_t>>* result) override {
    record({"copyMatching", query, {}});
    if (copyStatus) return *copyStatus;
    return platform::linuxKeychain().copyMatching(query, result);
  }

  platform::OSStatus update(const platform::KeychainAttributes& query,
                            const platform::KeychainAttributes& changes) override {
    record({"update", query, changes});
    if (updateStatus) return *updateStatus;
    return platform::linuxKeychain().update(query, changes);
  }

  std::vector<Call> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> operations() {
    std::vector<std::string> names;
    for (const Call& call : calls()) names.push_back(call.operation);
    return names;
  }

  // Set before the SDK runs; read from whichever thread calls.
  std::optional<platform::OSStatus> addStatus;
  std::optional<platform::OSStatus> copyStatus;
  std::optional<platform::OSStatus> updateStatus;

 private:
  void record(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace corvane::test

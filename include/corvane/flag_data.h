#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "corvane/value.h"

namespace corvane {

// The outcome of one feature-flag request, handed to the caller's completion. The SDK builds
// these; a host receives them and keeps them as long as it likes.
class FlagData {
 public:
  FlagData() = default;
  FlagData(bool success, std::string message, int64_t total, Dictionary data)
      : success_(success), message_(std::move(message)), total_(total), data_(std::move(data)) {}

  // Whether an answer body arrived; it says nothing about what the body held.
  bool success() const { return success_; }
  void setSuccess(bool success) { success_ = success; }
  // "", "Success", "No data", "Can't parse data", "Can't connect to server", or the description
  // of the error that kept an answer from arriving.
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  // How many flags match the read on the back end (a read returns one page of them); 0 unless
  // the read succeeded.
  int64_t total() const { return total_; }
  void setTotal(int64_t total) { total_ = total; }

  // The value of the flag, as the back end sent it; absent when there is no such flag. A flag
  // whose value is the JSON null is present and yields a null Value.
  std::optional<Value> getFlag(std::string_view flagKey) const;
  // Every flag: key to value, in the order the back end listed them.
  Dictionary getFlags() const { return data_; }
  int64_t count() const { return static_cast<int64_t>(data_.size()); }

  // "FlagData(success: true, message: Success, data: ["a": 2])"; no flags give "[:]" as data.
  std::string toString() const;

 private:
  bool success_ = false;
  std::string message_;
  int64_t total_ = 0;
  Dictionary data_;
};

// Receives the outcome of a flag request, exactly once.
using FlagCompletion = std::function<void(FlagData result)>;

}  // namespace corvane

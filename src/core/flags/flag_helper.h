#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "corvane/error.h"
#include "corvane/flag_data.h"

namespace corvane::core {

// Creates and reads the partner app's feature flags on the back end. Each call sends one request
// and hands its outcome to the completion exactly once: on the network answer thread, or on the
// HTTP client's queue when the request cannot be built. Nothing is cached and nothing retried.
class FlagHelper {
 public:
  FlagHelper() = delete;

  // Creates a flag; the four texts are sent as they are, empty ones too.
  static void setFlag(std::string flagKey, std::string flagValue, std::string description,
                      std::string source, FlagCompletion completion);
  // Reads one page of all flags.
  static void getFlags(int64_t limit, int64_t offset, FlagCompletion completion);
  // Reads one page of the flags the back end finds for the key.
  static void getFlags(std::string flagKey, int64_t limit, int64_t offset,
                       FlagCompletion completion);

  // The outcome of a creation: any body is a success with an empty message, whatever it holds.
  static FlagData createAnswer(const std::optional<std::string>& body,
                               const std::optional<Error>& error);
  // The outcome of a read: "Success" with the flags, or, for a body that is not what a read
  // answers, "Can't parse data" or "No data"; success is false only when no body arrived.
  static FlagData readAnswer(const std::optional<std::string>& body,
                             const std::optional<Error>& error);
};

}  // namespace corvane::core

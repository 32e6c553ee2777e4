#pragma once

#include <cstdint>
#include <string>

#include "corvane/export.h"

namespace corvane {

// A failure as the platform reports it: a domain naming the subsystem that failed, a code within
// that domain and a human-readable description.
class CORVANE_EXPORT Error {
 public:
  Error(std::string domain, int64_t code, std::string localizedDescription);

  const std::string& domain() const { return domain_; }
  int64_t code() const { return code_; }
  const std::string& localizedDescription() const { return localizedDescription_; }

  // The standard text form used in log lines: Error Domain=<domain> Code=<code> "<description>".
  std::string description() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string domain_;
  int64_t code_;
  std::string localizedDescription_;
};

}  // namespace corvane

#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device/system_values.h"

namespace corvane::test {

// System values a test sets by name vector. By default a phone's: the values the fingerprint
// reads answer; every other vector is unknown.
class FakeSystemValues : public platform::SystemValues {
 public:
  using Name = std::pair<int, int>;

  struct Answer {
    std::vector<std::uint8_t> bytes;
    int lengthQueryResult = 0;  // nonzero: the call without a buffer fails with it
    int copyResult = 0;         // nonzero: the call with a buffer fails with it
  };

  FakeSystemValues() {
    setText({6, 2}, "D79AP");
    setNumber({6, 24}, std::int64_t{6'151'585'792});
    setText({1, 1}, "Darwin");
    setText({1, 2}, "22.1.0");
    setText({1, 65}, "20B92");
    setText({1, 4}, "Darwin Kernel Version 22.1.0: Sun Oct  9 20:19:12 PDT 2022");
  }

  // A text value as the system reports it: its characters and the terminating NUL.
  void setText(Name name, std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    answers[name] = Answer{std::move(bytes)};
  }
  void setNumber(Name name, std::int64_t number) {
    std::vector<std::uint8_t> bytes(sizeof number);
    std::memcpy(bytes.data(), &number, sizeof number);
    answers[name] = Answer{std::move(bytes)};
  }

  int sysctl(std::span<const int> name, std::uint8_t* buffer, std::size_t* length) override {
    auto found = name.size() == 2 ? answers.find({name[0], name[1]}) : answers.end();
    if (found == answers.end()) {
      errno = ENOENT;
      return -1;
    }
    const Answer& answer = found->second;
    if (buffer == nullptr && answer.lengthQueryResult != 0) return answer.lengthQueryResult;
    if (buffer != nullptr && answer.copyResult != 0) return answer.copyResult;
    return platform::answerSysctl(answer.bytes, buffer, length);
  }

  std::map<Name, Answer> answers;
};

}  // namespace corvane::test

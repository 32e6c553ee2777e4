#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::fingerprint {

// A UUID. Its canonical text is 36 characters: upper-case hexadecimal digits in groups of
// 8-4-4-4-12 joined by hyphens.
class Uuid {
 public:
  // The UUID of a text in the canonical form, its letters in either case; none for anything else.
  static std::optional<Uuid> parse(std::string_view text);

  std::string text() const;

  friend bool operator==(const Uuid&, const Uuid&) = default;

 private:
  explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  std::array<std::uint8_t, 16> bytes_;
};

}  // namespace corvane::fingerprint

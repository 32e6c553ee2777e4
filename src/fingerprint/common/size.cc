#include "corvane/size.h"

#include <array>
#include <charconv>
#include <ostream>
#include <string_view>

namespace corvane {
namespace {

// The shortest decimal that reads back to the same double; a whole number keeps a ".0".
std::string numberText(double number) {
  std::array<char, 32> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  std::string text(buffer.data(), end);
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string Size::description() const { return numberText(width) + "x" + numberText(height); }

std::ostream& operator<<(std::ostream& stream, const Size& size) {
  return stream << size.description();
}

}  // namespace corvane

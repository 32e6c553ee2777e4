#include "core/crash/crash_report.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "base/quoted_list.h"
#include "base/text.h"
#include "base/type_name.h"
#include "core/crypto/common.h"

namespace corvane::core::crash_report {
namespace {

constexpr int kMaxFrames = 128;
constexpr size_t kMaxMessageBytes = 64 * 1024;

// "binary(_Z5throwv+0x1e) [0x...]" with the mangled name made readable.
std::string readableFrame(std::string frame) {
  size_t open = frame.find('(');
  size_t plus = frame.find('+', open);
  if (open == std::string::npos || plus == std::string::npos) return frame;
  std::string symbol = frame.substr(open + 1, plus - open - 1);
  if (!symbol.starts_with("_Z")) return frame;
  return frame.replace(open + 1, symbol.size(), demangled(symbol.c_str()));
}

}  // namespace

Report signalReport(int signalNumber) {
  std::string number = std::to_string(signalNumber);
  return Report{"Signal " + number + " caught", Common::md5(number)};
}

Report exceptionReport(std::string_view description, const std::vector<std::string>& callStack) {
  // Only the start of a long message is kept: the report lives in the user defaults and goes to
  // the back end whole.
  std::string message =
      text::validUtf8(text::prefixOnCharacterBoundary(description, kMaxMessageBytes));
  std::string report = "Unhandled exception: ";
  report.append(text::prefixOnCharacterBoundary(message, kMaxMessageBytes))
      .append("\n")
      .append(text::quotedList(callStack, text::ControlEscape::fourHexDigits));
  // An exception's message and a frame's file name are any bytes; the report must stay sendable.
  return Report{text::validUtf8(report),
                Common::md5(std::to_string(exceptionHashNumber(description)))};
}

uint64_t exceptionHashNumber(std::string_view description) {
  // 64-bit FNV-1a: fixed by its definition, unlike std::hash.
  uint64_t hash = 14695981039346656037ull;
  for (char c : description) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::optional<std::string> describeCurrentException() {
  std::exception_ptr current = std::current_exception();
  if (!current) return std::nullopt;
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string name = type != nullptr ? demangled(type->name()) : "unknown exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& exception) {
    return name + ": " + exception.what();
  } catch (...) {
  }
  return name;
}

std::vector<std::string> currentCallStack() {
  std::array<void*, kMaxFrames> frames{};
  int count = backtrace(frames.data(), kMaxFrames);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count),
                                                       &std::free);
  std::vector<std::string> lines;
  if (!symbols) return lines;
  for (int i = 0; i < count; ++i) lines.push_back(readableFrame(symbols.get()[i]));
  return lines;
}

}  // namespace corvane::core::crash_report

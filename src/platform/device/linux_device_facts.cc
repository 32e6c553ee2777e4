/*
 * Turns the raw contents of Linux system files into device facts, taking text or a directory as a
 * parameter so that fixtures can replace the real files. os-release lines become name, id and
 * version fields. The DMI chassis number becomes an idiom. Power-supply entries become a battery
 * level and state.
 */
#include "platform/device/linux_device_facts.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <vector>

#include "platform/files/text_file.h"

namespace corvane::platform::linux_device_facts {
namespace {

constexpr int kTabletChassis = 30;
constexpr int kDetachableChassis = 32;

// An all-whitespace text yields an empty view; "  12\r\n" yields "12".
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// A value as a shell would read it: quotes removed, escapes inside double quotes resolved.
std::optional<std::string> unquoted(std::string_view value) {
  // An unquoted value is returned exactly as written, backslashes included. A value that opens
  // with a quote but does not close with the same quote is refused, so its line is skipped.
  if (value.empty() || (value.front() != '"' && value.front() != '\'')) {
    return std::string(value);
  }
  char quote = value.front();
  if (value.size() < 2 || value.back() != quote) return std::nullopt;
  std::string_view inner = value.substr(1, value.size() - 2);
  std::string text;
  for (size_t i = 0; i < inner.size(); ++i) {
    // Inside double quotes, a backslash keeps the next character literally, so "a\"b" in quotes
    // gives a"b. A lone backslash at the end is kept, and single-quoted text keeps every
    // backslash.
    if (quote == '"' && inner[i] == '\\' && i + 1 < inner.size()) ++i;
    text.push_back(inner[i]);
  }
  return text;
}

std::optional<int> integer(std::string_view text) {
  int value = 0;
  // from_chars accepts no leading space or '+', and the end check rejects trailing text. Callers
  // therefore trim first: "30\n" becomes "30" and then 30.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

BatteryState stateOf(std::string_view status) {
  if (status == "Charging") return BatteryState::kCharging;
  if (status == "Full" || status == "Not charging") return BatteryState::kFull;
  if (status == "Discharging") return BatteryState::kUnplugged;
  // Any other status, such as "Unknown", maps to the unknown state.
  return BatteryState::kUnknown;
}

}  // namespace

OsRelease parseOsRelease(std::string_view text) {
  OsRelease release;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // A last line without a newline consumes the rest of the text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    std::optional<std::string> value = unquoted(line.substr(equals + 1));
    if (!value || value->empty()) continue;
    // Keys are matched exactly, and a key that appears twice takes its later value.
    if (key == "NAME") release.name = std::move(value);
    if (key == "ID") release.id = std::move(value);
    if (key == "VERSION_ID") release.versionId = std::move(value);
  }
  return release;
}

UserInterfaceIdiom idiomOfChassis(const std::optional<std::string>& chassisType) {
  // A missing file or non-numeric text gives no type; "32" becomes kPad, while "10" stays
  // unspecified.
  std::optional<int> type = chassisType ? integer(trimmed(*chassisType)) : std::nullopt;
  if (type == kTabletChassis || type == kDetachableChassis) return UserInterfaceIdiom::kPad;
  return UserInterfaceIdiom::kUnspecified;
}

Battery readBattery(const std::filesystem::path& powerSupplyDirectory) {
  std::error_code error;
  std::vector<std::filesystem::path> supplies;
  // With the error_code overload, a missing directory gives an empty list instead of throwing.
  // Sorting makes "first" deterministic, so BAT0 comes before BAT1.
  for (const auto& entry : std::filesystem::directory_iterator(powerSupplyDirectory, error)) {
    supplies.push_back(entry.path());
  }
  std::sort(supplies.begin(), supplies.end());
  for (const std::filesystem::path& supply : supplies) {
    if (text_file::firstLine(supply / "type") != "Battery") continue;
    Battery battery;
    std::optional<std::string> capacity = text_file::firstLine(supply / "capacity");
    std::optional<int> percent = capacity ? integer(trimmed(*capacity)) : std::nullopt;
    // A capacity of 57 gives 0.57. A value outside 0 to 100, or one that is not a number, leaves
    // the level unknown.
    if (percent && *percent >= 0 && *percent <= 100) battery.level = *percent / 100.0f;
    std::optional<std::string> status = text_file::firstLine(supply / "status");
    if (status) battery.state = stateOf(trimmed(*status));
    // The first battery found is returned even when its capacity or status cannot be read; later
    // batteries are never consulted.
    return battery;
  }
  return Battery{};
}

}  // namespace corvane::platform::linux_device_facts

// The device facts as the Linux platform reads them from the system's files and environment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <map>

#include "corvane/host_app.h"
#include "platform/device/device.h"
#include "platform/device/linux_device_facts.h"
#include "platform/device/posix_locale.h"
#include "support/scoped_data_home.h"
#include "support/temp_directory.h"

namespace corvane::platform {
namespace {

namespace facts = linux_device_facts;

// Creates missing parent directories first, so cases can name nested paths such as
// "BAT0/capacity"; the temporary stream flushes and closes at the end of the statement.
void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(OsRelease, NameIdAndVersionAsAShellReadsThem) {
  // Lines are read as shell assignments: comments and lines without "=" are skipped, and a
  // double-quoted value is kept without its quotes.
  facts::OsRelease release = facts::parseOsRelease(
      "# a comment\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "NAME=\"Debian GNU/Linux\"\n"
      "VERSION_ID=\"12\"\n"
      "ID=debian\n"
      "malformed line\n");
  EXPECT_EQ(release.name, "Debian GNU/Linux");
  EXPECT_EQ(release.id, "debian");
  EXPECT_EQ(release.versionId, "12");

  // Single quotes and CRLF line ends are accepted, and an empty VERSION_ID gives nullopt rather
  // than an empty string.
  release = facts::parseOsRelease("NAME='Arch Linux'\r\nID=arch\nVERSION_ID=\n");
  EXPECT_EQ(release.name, "Arch Linux");
  EXPECT_EQ(release.versionId, std::nullopt) << "rolling releases have no version";

  // Backslash escapes inside double quotes are undone. An opening quote with no closing one leaves
  // the field unset, and empty input sets nothing.
  release = facts::parseOsRelease("NAME=\"say \\\"hi\\\"\"\nID=\"unterminated\n");
  EXPECT_EQ(release.name, "say \"hi\"");
  EXPECT_EQ(release.id, std::nullopt);
  EXPECT_EQ(facts::parseOsRelease("").name, std::nullopt);
}

TEST(ChassisIdiom, TabletsAndDetachablesArePads) {
  // Only the chassis codes 30 and 32 are pads, a trailing newline included. A neighbouring code, a
  // word, an empty text and no value at all are all unspecified.
  const std::map<std::optional<std::string>, UserInterfaceIdiom> cases = {
      {"30", UserInterfaceIdiom::kPad},
      {"32\n", UserInterfaceIdiom::kPad},
      {"3", UserInterfaceIdiom::kUnspecified},
      {"31", UserInterfaceIdiom::kUnspecified},
      {"tablet", UserInterfaceIdiom::kUnspecified},
      {"", UserInterfaceIdiom::kUnspecified},
      {std::nullopt, UserInterfaceIdiom::kUnspecified},
  };
  for (const auto& [chassis, idiom] : cases) {
    EXPECT_EQ(facts::idiomOfChassis(chassis), idiom) << chassis.value_or("(none)");
  }
}

TEST(Battery, TheFirstBatteryOfThePowerSupplies) {
  // Each case lays out a power-supply directory, along with the level and state readBattery must
  // report for it.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // relative path: content
    float level;
    BatteryState state;
  };
  // Level is capacity over 100, so 80 gives 0.8. Charging maps to kCharging, Full and Not charging
  // to kFull, and Discharging to kUnplugged. Supplies not of type Battery are ignored, and the
  // first battery in name order wins. A capacity above 100 or the status Unknown gives the unknown
  // level and state.
  const Case cases[] = {
      {"no power supply at all", {}, kUnknownBatteryLevel, BatteryState::kUnknown},
      {"mains only",
       {{"AC/type", "Mains\n"}, {"AC/online", "1\n"}},
       kUnknownBatteryLevel,
       BatteryState::kUnknown},
      {"charging",
       {{"AC/type", "Mains\n"},
        {"BAT0/type", "Battery\n"},
        {"BAT0/capacity", "80\n"},
        {"BAT0/status", "Charging\n"}},
       0.8f,
       BatteryState::kCharging},
      {"full",
       {{"BAT1/type", "Battery"}, {"BAT1/capacity", "100"}, {"BAT1/status", "Full"}},
       1.0f,
       BatteryState::kFull},
      {"plugged in and holding",
       {{"BAT0/type", "Battery"}, {"BAT0/capacity", "60"}, {"BAT0/status", "Not charging"}},
       0.6f,
       BatteryState::kFull},
      {"on battery",
       {{"BAT0/type", "Battery"}, {"BAT0/capacity", "5"}, {"BAT0/status", "Discharging"}},
       0.05f,
       BatteryState::kUnplugged},
      {"the first in name order",
       {{"BAT0/type", "Battery"},
        {"BAT0/capacity", "10"},
        {"BAT0/status", "Discharging"},
        {"BAT1/type", "Battery"},
        {"BAT1/capacity", "90"},
        {"BAT1/status", "Charging"}},
       0.1f,
       BatteryState::kUnplugged},
      {"odd values",
       {{"BAT0/type", "Battery"}, {"BAT0/capacity", "150"}, {"BAT0/status", "Unknown"}},
       kUnknownBatteryLevel,
       BatteryState::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case keeps one case's files out of the next.
    test::TempDirectory supplies;
    for (const auto& [path, content] : c.files) writeFile(supplies.path() / path, content);
    facts::Battery battery = facts::readBattery(supplies.path());
    EXPECT_FLOAT_EQ(battery.level, c.level);
    EXPECT_EQ(battery.state, c.state);
  }
  // A missing directory is not an error; the state is just unknown.
  EXPECT_EQ(facts::readBattery("/nonexistent/power_supply").state, BatteryState::kUnknown);
}

// Wraps a fixed map as the lookup the locale functions take. A missing name gives nullopt, which
// is not the same as a name set to an empty string.
posix_locale::Environment environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(PosixLocale, LanguagesAndRegionInThePlatformsForm) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::vector<std::string> languages;
    std::optional<std::string> region;
  };
  // LC_ALL wins over LC_MESSAGES, which wins over LANG; an empty LC_ALL is ignored. Codeset and
  // @modifier are dropped, the underscore becomes a hyphen and case is normalized, so EN_us gives
  // en-US. LANGUAGE gives the languages in its colon order, minus empty, invalid and repeated
  // entries, while the region still comes from the locale variables. A C or POSIX locale, a
  // three-letter region and an empty environment give neither languages nor a region, and a C
  // locale also ignores LANGUAGE.
  const Case cases[] = {
      {{{"LANG", "en_US.UTF-8"}}, {"en-US"}, "US"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_CA.UTF-8"}}, {"fr-CA"}, "CA"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_CA"}, {"LC_ALL", "pt_BR"}}, {"pt-BR"}, "BR"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, {"de-DE"}, "DE"},
      {{{"LANG", "sr_RS@latin"}}, {"sr-RS"}, "RS"},
      {{{"LANG", "es_419.UTF-8"}}, {"es-419"}, "419"},
      {{{"LANG", "ast"}}, {"ast"}, std::nullopt},
      {{{"LANG", "EN_us"}}, {"en-US"}, "US"},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr_FR:de::klingon_XX:fr_FR:en"}},
       {"fr-FR", "de", "en"},
       "US"},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}}, {"en-US"}, "US"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr_FR"}}, {}, std::nullopt},
      {{{"LANG", "POSIX"}}, {}, std::nullopt},
      {{{"LANG", "en_USA"}}, {}, std::nullopt},
      {{}, {}, std::nullopt},
  };
  // The trace lists the case's variables, so a failure shows which environment it came from.
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.variables) shown += name + "=" + value + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(posix_locale::preferredLanguages(environment(c.variables)), c.languages);
    EXPECT_EQ(posix_locale::regionCode(environment(c.variables)), c.region);
  }
}

TEST(PosixLocale, TimeZoneFromTzOrTheSystemsLink) {
  test::TempDirectory etc;
  auto zone = [&](std::map<std::string, std::string> variables) {
    // The temporary directory is passed as the system configuration directory, where localtime and
    // timezone are looked up.
    return posix_locale::timeZoneIdentifier(environment(std::move(variables)), etc.path());
  };
  EXPECT_EQ(zone({}), "UTC") << "no /etc/localtime: the C library's UTC";
  EXPECT_EQ(zone({{"TZ", "Asia/Tokyo"}}), "Asia/Tokyo");
  // A leading colon is dropped, and a path into a zoneinfo tree, its posix subtree included, is
  // cut back to the zone name.
  EXPECT_EQ(zone({{"TZ", ":Europe/Paris"}}), "Europe/Paris");
  EXPECT_EQ(zone({{"TZ", ":/usr/share/zoneinfo/posix/America/Sao_Paulo"}}), "America/Sao_Paulo");
  // A POSIX rule string comes back as given, an empty TZ counts as UTC, and a path outside any
  // zoneinfo tree names nothing.
  EXPECT_EQ(zone({{"TZ", "EST5EDT"}}), "EST5EDT");
  EXPECT_EQ(zone({{"TZ", ""}}), "UTC");
  EXPECT_EQ(zone({{"TZ", "/home/me/zone"}}), "");

  // The relative link target is read without being followed, which is why the target need not
  // exist.
  std::filesystem::create_symlink("../usr/share/zoneinfo/Europe/Berlin", etc.path() / "localtime");
  EXPECT_EQ(zone({}), "Europe/Berlin") << "a dangling link still names its zone";
  EXPECT_EQ(zone({{"TZ", "Asia/Tokyo"}}), "Asia/Tokyo") << "TZ wins";

  std::filesystem::remove(etc.path() / "localtime");
  writeFile(etc.path() / "localtime", "TZif2...");
  EXPECT_EQ(zone({}), "") << "a copied zone file names nothing";
  // When localtime is a plain file, the zone comes from the timezone file's text with its newline
  // trimmed.
  writeFile(etc.path() / "timezone", "Africa/Nairobi\n");
  EXPECT_EQ(zone({}), "Africa/Nairobi");
}

// Nothing declared by the host, battery monitoring included, before and after each test.
class LinuxDeviceTest : public testing::Test {
 protected:
  // A member, so its setup and teardown wrap each test of the fixture.
  test::ScopedDataHome dataHome;
};

TEST_F(LinuxDeviceTest, NamesAndVersionsOfThisMachine) {
  std::array<char, 256> host{};
  // Passing one byte less than the buffer keeps its last zeroed byte, so the name stays terminated
  // even if gethostname truncates it.
  ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
  EXPECT_EQ(linuxDevice().name(), host.data());
  EXPECT_FALSE(linuxDevice().systemName().empty());
  EXPECT_FALSE(linuxDevice().systemVersion().empty());
  EXPECT_EQ(linuxDevice().model(), "Linux");
}

TEST_F(LinuxDeviceTest, BatteryIsUnknownUntilTheHostSwitchesMonitoringOn) {
  EXPECT_EQ(linuxDevice().batteryLevel(), kUnknownBatteryLevel);
  EXPECT_EQ(linuxDevice().batteryState(), BatteryState::kUnknown);
  HostApp::setBatteryMonitoringEnabled(true);
  // Read from the system's power-supply directory after monitoring is on; the device must then
  // report the same level and state.
  facts::Battery expected = facts::readBattery("/sys/class/power_supply");
  EXPECT_EQ(linuxDevice().batteryLevel(), expected.level);
  EXPECT_EQ(linuxDevice().batteryState(), expected.state);
}

}  // namespace
}  // namespace corvane::platform

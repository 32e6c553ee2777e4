#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "corvane/host_app.h"
#include "platform/device/bundle.h"
#include "platform/device/device.h"
#include "platform/files/app_directories.h"
#include "support/child_process.h"
#include "support/scoped_data_home.h"
#include "support/temp_directory.h"

namespace corvane::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The real platform, as the host declares it in each test, in a data home of the test's own.
class LinuxPlatformTest : public testing::Test {
 protected:
  test::ScopedDataHome home;
};
using LinuxBundle = LinuxPlatformTest;
using LinuxDevice = LinuxPlatformTest;
using LinuxAppDirectories = LinuxPlatformTest;

TEST_F(LinuxBundle, UndeclaredIsTheExecutableNameWithoutVersion) {
  EXPECT_EQ(linuxBundle().bundleIdentifier(), "corvane_tests");
  EXPECT_FALSE(linuxBundle().infoDictionary().has_value());
}

TEST_F(LinuxBundle, DeclaredIdentifierAndVersion) {
  HostApp::declareBundle("com.example.app", "4.5");
  EXPECT_EQ(linuxBundle().bundleIdentifier(), "com.example.app");
  std::optional<Dictionary> info = linuxBundle().infoDictionary();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(*info->find("CFBundleShortVersionString")->text(), "4.5");
}

// A phone's strings are always valid Unicode: an identifier or a version that is not UTF-8 is
// reported with U+FFFD for each ill-formed sequence. Its bytes still name the data folder and seed
// the vendor identifier, so the installation keeps the data and the device it had.
TEST_F(LinuxBundle, DeclaredTextsThatAreNotUtf8AreRepairedAndTheBytesKeepTheFolder) {
  const std::string repaired = "com.example.caf" + std::string(kReplacement);
  HostApp::declareBundle("com.example.caf\xe9", "2.0\xff");
  EXPECT_EQ(linuxBundle().bundleIdentifier(), repaired);
  std::optional<Dictionary> info = linuxBundle().infoDictionary();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(*info->find("CFBundleIdentifier")->text(), repaired);
  EXPECT_EQ(*info->find("CFBundleShortVersionString")->text(), "2.0" + std::string(kReplacement));
  EXPECT_EQ(linuxAppDirectories().data(), home.path() / "com.example.caf\xe9" / "Library");
  std::optional<std::string> vendor = linuxDevice().identifierForVendor();

  HostApp::declareBundle("com.example.caf\xe8", std::nullopt);  // the same text once repaired
  EXPECT_EQ(linuxBundle().bundleIdentifier(), repaired);
  EXPECT_EQ(linuxAppDirectories().data(), home.path() / "com.example.caf\xe8" / "Library");
  if (vendor) {
    EXPECT_NE(linuxDevice().identifierForVendor(), vendor);
  }
}

// The executable's name is never the host's mistake: the SDK repairs it the same way.
TEST_F(LinuxBundle, AnExecutableNameThatIsNotUtf8IsRepairedAndTheBytesKeepTheFolder) {
  const std::filesystem::path helper = test::helperProgram("corvane_bundle_child");
  test::TempDirectory programs(helper.parent_path());  // beside the helpers, where programs run
  const std::filesystem::path program = programs.path() / "host\xff";
  std::filesystem::copy_file(helper, program);

  test::ChildProcess child(program.string(), {}, {{"XDG_DATA_HOME", home.path().string()}});
  EXPECT_EQ(child.readLine(), "host" + std::string(kReplacement));
  EXPECT_EQ(child.readLine(), (home.path() / "host\xff" / "Library").string());
  EXPECT_EQ(child.wait(), 0);
}

TEST_F(LinuxDevice, VendorIdentifierIsStablePerAppAndDiffersAcrossApps) {
  HostApp::declareBundle("com.example.one", std::nullopt);
  std::optional<std::string> first = linuxDevice().identifierForVendor();
  if (!first) GTEST_SKIP() << "this machine has no machine id";
  EXPECT_TRUE(std::regex_match(*first, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
  EXPECT_EQ(linuxDevice().identifierForVendor(), first);
  HostApp::declareBundle("com.example.two", std::nullopt);
  EXPECT_NE(linuxDevice().identifierForVendor(), first);
}

TEST_F(LinuxDevice, ScreenIsWhatTheHostDeclared) {
  EXPECT_EQ(linuxDevice().nativeScreenBounds().width, 0);
  HostApp::declareScreen(1920, 1080);
  EXPECT_EQ(linuxDevice().nativeScreenBounds().width, 1920);
  EXPECT_EQ(linuxDevice().nativeScreenBounds().height, 1080);
  EXPECT_GE(linuxDevice().processorCount(), 1);
}

TEST_F(LinuxAppDirectories, PrivateDirectoriesUnderTheDataHome) {
  HostApp::declareBundle("com.example.dirs", std::nullopt);
  std::filesystem::path documents = linuxAppDirectories().documents();
  EXPECT_EQ(documents, home.path() / "com.example.dirs" / "Documents");
  EXPECT_EQ(linuxAppDirectories().data(), home.path() / "com.example.dirs" / "Library");
  struct stat status {};
  ASSERT_EQ(stat(documents.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  HostApp::declareBundle("../escape", std::nullopt);
  EXPECT_EQ(linuxAppDirectories().data().parent_path().parent_path(), home.path());
}

// With no umask to narrow them, every level the SDK makes, the data home's own included, is
// private from the start.
TEST_F(LinuxAppDirectories, EveryLevelMadeIsPrivateWhateverTheUmask) {
  const std::filesystem::path dataHome = home.path() / "missing" / "share";
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);  // the fixture puts its own back at the end
  HostApp::declareBundle("com.example.umask", std::nullopt);
  chmod(home.path().c_str(), 0755);
  mode_t umaskBefore = umask(0);
  std::filesystem::path documents = linuxAppDirectories().documents();
  umask(umaskBefore);

  for (const std::filesystem::path& level :
       {home.path() / "missing", dataHome, dataHome / "com.example.umask", documents}) {
    struct stat status {};
    ASSERT_EQ(stat(level.c_str(), &status), 0) << level;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << level;
  }
  struct stat status {};
  ASSERT_EQ(stat(home.path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u) << "a level that existed is left as it was";
}

TEST_F(LinuxAppDirectories, AFileWhereADirectoryShouldBeIsLeftAlone) {
  HostApp::declareBundle("com.example.blocked", std::nullopt);
  const std::filesystem::path blocking = home.path() / "com.example.blocked" / "Documents";
  std::filesystem::create_directories(blocking.parent_path());
  std::ofstream(blocking) << "the user's own file";
  chmod(blocking.c_str(), 0644);

  EXPECT_EQ(linuxAppDirectories().documents(), blocking);
  struct stat status {};
  ASSERT_EQ(stat(blocking.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0644u) << "not made private, nor executable";
  EXPECT_EQ(std::ifstream(blocking).rdbuf()->sgetc(), 't');
}

}  // namespace
}  // namespace corvane::platform

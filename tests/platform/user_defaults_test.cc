#include "platform/defaults/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "corvane/host_app.h"
#include "platform/defaults/defaults_format.h"
#include "platform/platform.h"
#include "support/temp_directory.h"

namespace corvane::platform {
namespace {

using namespace std::string_literals;

std::string fileContent(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

mode_t permissions(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777;
}

class UserDefaultsTest : public testing::Test {
 protected:
  test::TempDirectory directory;
  std::filesystem::path file = directory.path() / "Preferences" / "app.defaults";
};

TEST_F(UserDefaultsTest, TextsAndBytesSurviveReopeningInPrivateFiles) {
  const std::string bytes = "\x00\xFF\xC3("s;  // NUL and invalid UTF-8
  {
    auto defaults = UserDefaults::open(file);
    defaults->setString("text", "café");
    defaults->setString("empty", "");
    defaults->setData("bytes", bytes);
    defaults->setString("\xFFkey"s, "odd key");
    defaults->setString("gone", "x");
    defaults->removeObject("gone");
    EXPECT_EQ(defaults->string("text"), "café") << "visible at once";
  }
  EXPECT_EQ(permissions(file.parent_path()), 0700u);
  EXPECT_EQ(permissions(file), 0600u);

  auto defaults = UserDefaults::open(file);
  EXPECT_EQ(defaults->string("text"), "café");
  EXPECT_EQ(defaults->string("empty"), "");
  EXPECT_EQ(defaults->data("bytes"), bytes);
  EXPECT_EQ(defaults->string("\xFFkey"s), "odd key");
  EXPECT_EQ(defaults->string("gone"), std::nullopt);
  EXPECT_EQ(defaults->string("bytes"), std::nullopt) << "byte data is not a text";
  EXPECT_EQ(defaults->data("text"), std::nullopt) << "a text is not byte data";
}

TEST_F(UserDefaultsTest, SynchronizeMakesEveryEarlierWriteDurable) {
  auto defaults = UserDefaults::open(file);
  for (int i = 0; i < 100; ++i) defaults->setString("counter", std::to_string(i));
  defaults->setData("blob", std::string(100000, 'b'));
  ASSERT_TRUE(defaults->synchronize());
  std::optional<defaults_format::Values> onDisk = defaults_format::decode(fileContent(file));
  ASSERT_TRUE(onDisk.has_value());
  EXPECT_EQ(onDisk->at("counter").bytes, "99");
  EXPECT_EQ(onDisk->at("blob").bytes.size(), 100000u);
  EXPECT_TRUE(defaults->synchronize()) << "nothing pending is success too";
}

TEST_F(UserDefaultsTest, ManyThreadsWriteAndReadAtOnce) {
  auto defaults = UserDefaults::open(file);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 200; ++i) {
        std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
        defaults->setString(key, std::to_string(i));
        EXPECT_EQ(defaults->string(key), std::to_string(i));
        if (i % 50 == 0) defaults->synchronize();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  defaults.reset();
  auto reopened = UserDefaults::open(file);
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(reopened->string("k" + std::to_string(t) + "-199"), "199");
  }
}

TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsKeptAside) {
  {
    auto defaults = UserDefaults::open(file);
    defaults->setString("key", "value");
  }
  const std::string valid = fileContent(file);
  std::string flipped = valid;
  flipped[flipped.size() / 2] ^= 0x01;
  const std::string damaged[] = {"not a defaults file", valid.substr(0, valid.size() - 1), flipped,
                                 ""};
  for (size_t i = 0; i < std::size(damaged); ++i) {
    writeFile(file, damaged[i]);
    auto defaults = UserDefaults::open(file);
    EXPECT_EQ(defaults->string("key"), std::nullopt) << "the store starts empty";
    std::filesystem::path aside = file;
    aside += i == 0 ? ".damaged"s : ".damaged." + std::to_string(i);
    EXPECT_EQ(fileContent(aside), damaged[i]) << "an earlier file kept aside is not overwritten";
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(UserDefaultsTest, CrashTimeWritesAreMergedAtTheNextOpening) {
  std::filesystem::path crashFile = file;
  crashFile += ".crash";
  {
    auto defaults = UserDefaults::open(file);
    defaults->setString("kept", "yes");
    defaults->setString("report", "old report");
    const CrashTimeWriter::Entry entries[] = {{"report", "Signal 11 caught"},
                                              {"hash", "6512bd43d9caa6e02c990b0a82652dca"}};
    EXPECT_TRUE(defaults->crashTimeWriter().write(entries));
    EXPECT_EQ(defaults->string("report"), "old report") << "the running store does not see them";
  }
  EXPECT_TRUE(std::filesystem::exists(crashFile));
  {
    auto defaults = UserDefaults::open(file);
    EXPECT_EQ(defaults->string("report"), "Signal 11 caught");
    EXPECT_EQ(defaults->string("hash"), "6512bd43d9caa6e02c990b0a82652dca");
    EXPECT_EQ(defaults->string("kept"), "yes");
  }
  EXPECT_FALSE(std::filesystem::exists(crashFile)) << "removed once merged durably";
  auto defaults = UserDefaults::open(file);
  EXPECT_EQ(defaults->string("report"), "Signal 11 caught");

  CrashTimeWriter tooLong(directory.path() / std::string(PATH_MAX, 'x'));
  const CrashTimeWriter::Entry entry[] = {{"k", "v"}};
  EXPECT_FALSE(tooLong.write(entry));
}

TEST(StandardUserDefaults, LiveInTheAppsDataDirectory) {
  test::TempDirectory home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  HostApp::declareBundle("com.example.defaults", std::nullopt);
  UserDefaults& standard = current().userDefaults();
  EXPECT_EQ(standard.file(),
            home.path() / "com.example.defaults" / "Library" / "Preferences" / "standard.defaults");
  EXPECT_EQ(&current().userDefaults(), &standard) << "one store for the process";
}

}  // namespace
}  // namespace corvane::platform

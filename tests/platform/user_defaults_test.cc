/*
 * Tests the file-backed user defaults store. It covers private permissions on the file and on
 * every folder made for it, round trips of texts and byte data, durable synchronize, and
 * concurrent use. It also covers a file that will not decode, transient read errors, writes
 * retried on a full disk, and merging of entries from the crash-time writer. FailingFiles wraps
 * the real file operations so a test can inject read errors or failed writes and wait for the
 * store's background write attempts. Each fixture test works in its own temporary directory.
 */
#include "platform/defaults/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corvane/host_app.h"
#include "platform/defaults/defaults_format.h"
#include "platform/files/atomic_file.h"
#include "platform/platform.h"
#include "support/child_process.h"
#include "support/temp_directory.h"

namespace corvane::platform {
namespace {

using namespace std::string_literals;

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string fileContent(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  // Truncates, so the new content replaces the old instead of overwriting only a prefix of it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// Keeps only the permission bits. A failed stat records a test failure and yields 0 from the
// zeroed struct.
mode_t permissions(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777;
}

class UserDefaultsTest : public testing::Test {
 protected:
  test::TempDirectory directory;
  // The Preferences folder does not exist yet, so each test also covers creating it.
  std::filesystem::path file = directory.path() / "Preferences" / "app.defaults";
};

TEST_F(UserDefaultsTest, EveryMissingFolderAboveTheFileIsMadePrivate) {
  const std::filesystem::path deep = directory.path() / "Library" / "Preferences" / "app.defaults";
  // The umask is cleared so the modes checked come from the store itself, not from the process
  // mask; it is restored right after.
  mode_t umaskBefore = umask(0);
  UserDefaults::open(deep)->setString("k", "v");
  umask(umaskBefore);
  // Both missing folders are created with mode 0700, and the file with 0600.
  EXPECT_EQ(permissions(deep.parent_path().parent_path()), 0700u);
  EXPECT_EQ(permissions(deep.parent_path()), 0700u);
  EXPECT_EQ(permissions(deep), 0600u);
}

TEST_F(UserDefaultsTest, TextsAndBytesSurviveReopeningInPrivateFiles) {
  const std::string bytes = "\x00\xFF\xC3("s;  // NUL and invalid UTF-8
  {
    auto defaults = UserDefaults::open(file);
    defaults->setString("text", "café");
    defaults->setString("empty", "");
    defaults->setData("bytes", bytes);
    // A key that is not valid UTF-8 must survive reopening as well.
    defaults->setString("\xFFkey"s, "odd key");
    defaults->setString("gone", "x");
    // A removed key is absent after reopening, not stored as empty.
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
  // Values keep their kind: string() and data() each return nullopt for a value stored as the
  // other kind.
  EXPECT_EQ(defaults->string("bytes"), std::nullopt) << "byte data is not a text";
  EXPECT_EQ(defaults->data("text"), std::nullopt) << "a text is not byte data";
}

TEST_F(UserDefaultsTest, SynchronizeMakesEveryEarlierWriteDurable) {
  auto defaults = UserDefaults::open(file);
  // Only the last of the hundred writes, "99", must reach the disk. The 100000-byte blob checks
  // that a large value is written whole.
  for (int i = 0; i < 100; ++i) defaults->setString("counter", std::to_string(i));
  defaults->setData("blob", std::string(100000, 'b'));
  ASSERT_TRUE(defaults->synchronize());
  // The file is decoded with the format module directly, without reopening the store, so this
  // checks what is really on disk.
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
    // Eight threads each write 200 keys of their own, read each back at once, and synchronize on
    // every fiftieth write.
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 200; ++i) {
        std::string key =
            std::string("k").append(std::to_string(t)).append("-").append(std::to_string(i));
        defaults->setString(key, std::to_string(i));
        EXPECT_EQ(defaults->string(key), std::to_string(i));
        if (i % 50 == 0) defaults->synchronize();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The store is released before reopening, and the last value each thread wrote must then be
  // found.
  defaults.reset();
  auto reopened = UserDefaults::open(file);
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(reopened->string(std::string("k").append(std::to_string(t)).append("-199")), "199");
  }
}

TEST_F(UserDefaultsTest, AFileThatDoesNotDecodeIsKeptAside) {
  {
    auto defaults = UserDefaults::open(file);
    defaults->setString("key", "value");
  }
  const std::string valid = fileContent(file);
  std::string flipped = valid;
  flipped[flipped.size() / 2] ^= 0x01;
  // Four kinds of damage: foreign text, a valid file missing its last byte, a valid file with one
  // bit flipped in the middle, and an empty file.
  const std::string damaged[] = {"not a defaults file", valid.substr(0, valid.size() - 1), flipped,
                                 ""};
  for (size_t i = 0; i < std::size(damaged); ++i) {
    writeFile(file, damaged[i]);
    auto defaults = UserDefaults::open(file);
    EXPECT_EQ(defaults->string("key"), std::nullopt) << "the store starts empty";
    std::filesystem::path aside = file;
    // The first damaged file goes to ".damaged" and the later ones to ".damaged.1", ".damaged.2"
    // and ".damaged.3", because each earlier iteration already took a name.
    aside += i == 0 ? ".damaged"s : ".damaged." + std::to_string(i);
    EXPECT_EQ(fileContent(aside), damaged[i]) << "an earlier file kept aside is not overwritten";
    // The damaged file is moved away, so nothing remains under the store's own name.
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// The store's files on the real disk, failing on demand: reads with an errno, writes as a full disk
// does. The test can wait for the store's own attempts to write.
class FailingFiles {
 public:
  // Read fails with readError whenever that is non-zero, and replace reports failure while
  // diskFull is set; otherwise both pass through to atomic_file. Each replace outcome is counted
  // under the mutex and announced to any waiter.
  UserDefaults::FileAccess access() {
    UserDefaults::FileAccess access;
    access.read = [this](const std::filesystem::path& file) -> Result<std::string> {
      if (int code = readError; code != 0) return Error("NSPOSIXErrorDomain", code, strerror(code));
      return atomic_file::read(file);
    };
    access.replace = [this](const std::filesystem::path& file, std::string_view content) {
      bool written = !diskFull && atomic_file::replace(file, content);
      {
        std::lock_guard lock(mutex_);
        // Picks which counter to increment by reference, so one line counts both outcomes.
        ++(written ? writes_ : failedWrites_);
      }
      // Notifies after the lock is released, so a woken waiter does not block on it again.
      attempted_.notify_all();
      return written;
    };
    // Both retry delays are set to 1 ms, so retries happen within the test's waits.
    access.firstRetryDelay = access.longestRetryDelay = std::chrono::milliseconds(1);
    return access;
  }

  // Waits until the store has written the file, or failed to, that many times in all.
  bool waitForWrites(int count) { return waitFor(writes_, count); }
  bool waitForFailedWrites(int count) { return waitFor(failedWrites_, count); }

  // Atomic because the store's own threads read these while the test changes them.
  std::atomic<int> readError = 0;
  std::atomic<bool> diskFull = false;

 private:
  // Waits up to 30 seconds for the counter, read under mutex_ by the predicate, to reach count;
  // returns false on timeout.
  bool waitFor(const int& counter, int count) {
    std::unique_lock lock(mutex_);
    return attempted_.wait_for(lock, std::chrono::seconds(30), [&] { return counter >= count; });
  }

  std::mutex mutex_;
  std::condition_variable attempted_;
  int writes_ = 0;
  int failedWrites_ = 0;
};

TEST_F(UserDefaultsTest, APassingReadErrorKeepsTheFileAndItsValues) {
  for (int code : {EMFILE, ENFILE, EIO, EACCES}) {
    SCOPED_TRACE(strerror(code));
    // Each error code gets its own folder, so the entry count below belongs to one case only.
    const std::filesystem::path store = directory.path() / std::to_string(code) / "app.defaults";
    {
      auto defaults = UserDefaults::open(store);
      defaults->setString("MMP_PartnerCode", "partner");
      defaults->setData("MMP_AuthData", R"({"responseCode":200})");
    }
    const std::string stored = fileContent(store);
    FailingFiles files;
    files.readError = code;
    auto defaults = UserDefaults::open(store, files.access());
    defaults->setString("___first_open", "1");
    defaults->removeObject("MMP_AuthData");
    // While the file cannot be read, synchronize fails rather than replacing the file with only
    // the changes made since.
    EXPECT_FALSE(defaults->synchronize()) << "a file it could not read is never replaced";
    EXPECT_EQ(fileContent(store), stored);
    // A single entry in the folder shows no damaged copy was made: a read error is not treated as
    // damage.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store.parent_path()), {}), 1)
        << "nothing is kept aside";

    files.readError = 0;
    // Once reads work again, the file's values come back and the pending set and removal are
    // applied over them.
    EXPECT_EQ(defaults->string("MMP_PartnerCode"), "partner") << "read again at the next access";
    EXPECT_EQ(defaults->string("___first_open"), "1") << "writes made meanwhile go over the file";
    EXPECT_EQ(defaults->data("MMP_AuthData"), std::nullopt);
    EXPECT_TRUE(defaults->synchronize());
    defaults.reset();
    auto reopened = UserDefaults::open(store);
    EXPECT_EQ(reopened->string("MMP_PartnerCode"), "partner");
    EXPECT_EQ(reopened->string("___first_open"), "1");
    EXPECT_EQ(reopened->data("MMP_AuthData"), std::nullopt);
  }
}

TEST_F(UserDefaultsTest, TooManyOpenFilesInARealProcessKeepTheFileAndItsValues) {
  {
    auto defaults = UserDefaults::open(file);
    defaults->setString("MMP_PartnerCode", "partner");
  }
  // Runs a helper program with the mode "emfile", the store's file, and a key and value to set.
  // The test requires the line "false true" and exit status 0. It then checks that the old value
  // and the new one are both found and that no damaged copy exists.
  test::ChildProcess child(test::helperProgram("corvane_defaults_child"),
                           {"emfile", file.string(), "new", "value"});
  EXPECT_EQ(child.readLine(), "false true");
  ASSERT_EQ(child.wait(), 0);
  auto defaults = UserDefaults::open(file);
  EXPECT_EQ(defaults->string("MMP_PartnerCode"), "partner");
  EXPECT_EQ(defaults->string("new"), "value");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged"));
}

TEST_F(UserDefaultsTest, AFailedWriteIsRetriedOnItsOwnOnceThereIsSpace) {
  FailingFiles files;
  auto defaults = UserDefaults::open(file, files.access());
  files.diskFull = true;
  defaults->setString("MMP_AppSecret", "secret");
  // While diskFull is set each write fails. A second failed attempt with no further change shows
  // that the store retries on its own.
  ASSERT_TRUE(files.waitForFailedWrites(2)) << "tried again without another change";
  EXPECT_FALSE(defaults->synchronize()) << "the disk is still full";

  files.diskFull = false;
  // Clearing diskFull lets a later retry succeed with no call from the test.
  ASSERT_TRUE(files.waitForWrites(1));
  std::optional<defaults_format::Values> onDisk = defaults_format::decode(fileContent(file));
  ASSERT_TRUE(onDisk.has_value());
  EXPECT_EQ(onDisk->at("MMP_AppSecret").bytes, "secret");
  EXPECT_TRUE(defaults->synchronize());
}

// Entries from the crash-time writer go to a ".crash" file beside the store, not into the running
// store. The next opening merges them over the stored values and removes the crash file.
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

  // A path longer than PATH_MAX makes write return false.
  CrashTimeWriter tooLong(directory.path() / std::string(PATH_MAX, 'x'));
  const CrashTimeWriter::Entry entry[] = {{"k", "v"}};
  EXPECT_FALSE(tooLong.write(entry));
}

// A kill between the crash-time writer's flush and its rename leaves its whole report in the
// temporary file: taken up at the next opening when it is newer than the crash file there, else
// dropped.
TEST_F(UserDefaultsTest, ACrashTimeWriteKilledBeforeItsRenameIsTakenUpWhenWholeAndNewer) {
  std::filesystem::path crashFile = file;
  crashFile += ".crash";
  // The temporary path atomic_file uses for the crash file, where a write lies before its rename.
  const std::filesystem::path leftover = atomic_file::temporaryPath(crashFile);
  const CrashTimeWriter::Entry older[] = {{"report", "the crash file's report"}};
  const CrashTimeWriter::Entry latest[] = {{"report", "Signal 11 caught"}};
  std::string olderContent;
  std::string latestContent;
  {
    auto defaults = UserDefaults::open(file);
    // An empty report lets each case tell whether a leftover was taken up.
    defaults->setString("report", "");
    ASSERT_TRUE(defaults->crashTimeWriter().write(older));
    olderContent = fileContent(crashFile);
    ASSERT_TRUE(defaults->crashTimeWriter().write(latest));
    latestContent = fileContent(crashFile);
    // Only the two contents are kept; the crash file is removed so each case sets up its own
    // files.
    std::filesystem::remove(crashFile);
  }
  const auto now = std::filesystem::file_time_type::clock::now();
  struct Case {
    const char* name;
    std::string leftoverContent;
    std::optional<std::string> crashFileContent;  // written a minute after the leftover
    std::string report;
  };
  // A whole leftover with no crash file wins. One cut short by a byte is dropped, leaving the
  // empty report. A whole leftover older than the crash file loses to it.
  const Case cases[] = {
      {"whole, no crash file", latestContent, std::nullopt, "Signal 11 caught"},
      {"cut short", latestContent.substr(0, latestContent.size() - 1), std::nullopt, ""},
      {"whole but older than the crash file", latestContent, olderContent,
       "the crash file's report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(leftover, c.leftoverContent);
    // The leftover is dated a minute back, so a crash file written right after is newer.
    std::filesystem::last_write_time(leftover, now - std::chrono::minutes(1));
    if (c.crashFileContent) writeFile(crashFile, *c.crashFileContent);

    EXPECT_EQ(UserDefaults::open(file)->string("report"), c.report);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_FALSE(std::filesystem::exists(crashFile)) << "merged durably, then removed";
    // Puts the empty report back for the next case.
    UserDefaults::open(file)->setString("report", "");
  }
}

// The standard store's file lies under XDG_DATA_HOME, in a folder named for the declared bundle
// identifier, and current() hands out the same store each time.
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

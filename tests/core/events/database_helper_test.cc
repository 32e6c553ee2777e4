/*
 * Tests DatabaseHelper, a SQLite store of events in one EventData table keyed by id with an index
 * on appId and time. Rows are added one at a time, read oldest first for the current app id with a
 * limit and a set of ids to pass over, and removed by event or by id. Each test gets its own fake
 * platform, whose documents directory holds the file, and turns dev mode on when it needs the
 * "MMP: " log lines. The tests also cover a store that cannot open, rows that cannot be decoded,
 * writes blocked by a lock or a full disk, concurrent processes and threads, damaged files set
 * aside as ".damaged", and 0600 file modes.
 */
#include "core/events/database_helper.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "support/child_process.h"
#include "support/dev_mode.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/sqlite_full_disk.h"

namespace corvane::core {
namespace {

class DatabaseHelperTest : public testing::Test {
 protected:
  // The file sits in the fake platform's documents directory, so each test starts from its own
  // empty directory.
  std::filesystem::path file() { return platform.directories.documents() / "events.sqlite3"; }

  // Only the id, time and appId vary; the default appId is the one getEvents reads when no extra
  // code is set, as the fetch test shows.
  static EventData row(std::string id, int64_t time = 1, std::string appId = "com.example.host") {
    return EventData(std::move(id), "key", time, "", false, "{}", "", std::move(appId));
  }

  static std::vector<std::string> ids(const std::optional<std::vector<EventData>>& events) {
    std::vector<std::string> result;
    // value() throws when the read failed, so a nullopt result fails the test instead of passing
    // as an empty list.
    for (const EventData& event : events.value()) result.push_back(event.id());
    return result;
  }

  // Runs the work with the debug log on and returns what it wrote.
  template <class Work>
  static std::string logOf(Work&& work) {
    test::DevModeScope devMode(true);
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
  }

  test::OptionsScope options;
  test::FakePlatform platform;
};

TEST_F(DatabaseHelperTest, FirstLaunchCreatesTheTableAsDeclared) {
  DatabaseHelper store(file());
  ASSERT_TRUE(store.isOpen());
  // A second connection reads the schema straight from sqlite_master, independent of the helper.
  SQLite::Database database(file());
  SQLite::Statement schema(database, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
  std::vector<std::string> objects;
  while (schema.executeStep()) {
    objects.push_back(schema.getColumn(0).getString() + " " + schema.getColumn(1).getString() +
                      " " + schema.getColumn(2).getString());
  }
  const std::vector<std::string> expected = {
      R"(table EventData CREATE TABLE "EventData" ("id" TEXT NOT NULL, "key" TEXT NOT NULL, )"
      R"("time" INTEGER NOT NULL, "sessionId" TEXT NOT NULL, "realtime" BOOLEAN NOT NULL, )"
      R"("data" TEXT NOT NULL, "appId" TEXT NOT NULL, "preEvent" TEXT NOT NULL, )"
      R"(PRIMARY KEY ("id")))",
      R"(index EventData_appId_time CREATE INDEX "EventData_appId_time" ON "EventData" )"
      R"(("appId", "time"))",
      "index sqlite_autoindex_EventData_1 ",  // the primary key's own index
  };
  EXPECT_EQ(objects, expected);
  // The helper leaves the journal mode as SQLite sets it.
  EXPECT_EQ(database.execAndGet("PRAGMA journal_mode").getString(), "delete")
      << "SQLite's default journal";
}

TEST_F(DatabaseHelperTest, SecondLaunchReadsWhatTheFirstLeft) {
  // Non-ASCII JSON and a set realtime flag check that every column round-trips unchanged.
  const EventData first("1a2b", "purchase", 1700000000, "s1", true, R"({"é":"ü","n":[1,2]})",
                        "0f0f", "com.example.host");
  const EventData second("3c4d", "qvt_mmp_screen_view", 1700000001, "", false, "{}", "",
                         "com.example.host");
  {
    // The inner scope closes the first connection, so the second construction is a real reopening
    // of the file.
    DatabaseHelper launch(file());
    launch.addEvent(first);
    launch.addEvent(second);
  }
  std::string log = logOf([&] {
    DatabaseHelper launch(file());
    EXPECT_TRUE(launch.isOpen());
    std::optional<std::vector<EventData>> events = launch.getEvents(50);
    ASSERT_TRUE(events.has_value());
    EXPECT_EQ(*events, (std::vector<EventData>{first, second}));
  });
  EXPECT_EQ(log, "") << "the failed creation of the existing table is silent";
}

TEST_F(DatabaseHelperTest, BooleansAreStoredAsZeroOrOne) {
  DatabaseHelper store(file());
  store.addEvent(EventData("t", "k", 1, "", true, "{}", "", "a"));
  store.addEvent(EventData("f", "k", 2, "", false, "{}", "", "a"));
  SQLite::Database database(file());
  EXPECT_EQ(database.execAndGet(R"(SELECT group_concat("realtime") FROM "EventData")").getString(),
            "1,0");
}

TEST_F(DatabaseHelperTest, ADuplicateIdKeepsTheStoredRowAndIsLogged) {
  DatabaseHelper store(file());
  store.addEvent(row("same", 1));
  // The second insert breaks the primary key; the SQLite message is logged and the stored row with
  // time 1 is left as it was.
  std::string log = logOf([&] { store.addEvent(row("same", 2)); });
  EXPECT_EQ(log, "MMP: UNIQUE constraint failed: EventData.id\n");
  std::optional<std::vector<EventData>> events = store.getEvents(10);
  ASSERT_EQ(events->size(), 1u);
  EXPECT_EQ(events->front().time(), 1);
}

TEST_F(DatabaseHelperTest, FetchTakesTheOldestOfTheCurrentAppId) {
  DatabaseHelper store(file());
  store.addEvent(row("30", 30));
  store.addEvent(row("10", 10));
  store.addEvent(row("other", 5, "com.example.host.old"));
  store.addEvent(row("20", 20));
  // Rows come back by ascending time, not in insertion order: 30, 10, 20 read as 10, 20, 30, and
  // the other app's row is left out.
  EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"10", "20", "30"}));

  // The extra code turns the app id into "com.example.host.old", so only the row stored under that
  // id is read.
  options.useExtraCode("old");
  EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"other"}));

  options.useExtraCode("");
  platform.bundleFake.identifier = std::nullopt;  // an empty app id reads every app's events
  // Read across all apps, the rows sort by time alone, so "other" at time 5 comes first.
  EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"other", "10", "20", "30"}));
}

TEST_F(DatabaseHelperTest, FetchLimit) {
  DatabaseHelper store(file());
  // An empty open store gives an empty list, not nullopt; nullopt is kept for a store that is not
  // open.
  EXPECT_EQ(store.getEvents(50), std::vector<EventData>()) << "an empty store gives an empty list";
  for (int time = 0; time < 60; ++time) store.addEvent(row(std::to_string(time), time));
  struct Case {
    int64_t limit;
    size_t rows;
  };
  // A limit of zero or below falls back to 10 rows; a limit of 100 returns the 60 that exist.
  for (Case c : {Case{0, 10}, Case{-3, 10}, Case{1, 1}, Case{50, 50}, Case{100, 60}}) {
    EXPECT_EQ(store.getEvents(c.limit)->size(), c.rows) << c.limit;
  }
}

// Rows passed over (accepted uploads whose delete failed) leave their place to the rows after
// them, in the same order, however many of the oldest rows they are.
TEST_F(DatabaseHelperTest, FetchPassesOverTheGivenIds) {
  platform.directories.keepDocumentsInMemory();
  DatabaseHelper store(file());
  for (int time = 0; time < 60; ++time) store.addEvent(row(std::to_string(time), time));
  std::unordered_set<std::string> oldest{"never stored"};
  for (int time = 0; time < 50; ++time) oldest.insert(std::to_string(time));
  std::vector<std::string> rest;
  for (int time = 50; time < 60; ++time) rest.push_back(std::to_string(time));
  // The 50 passed-over ids do not count toward the limit, so a limit of 50 returns the remaining
  // 10 rows, 50 to 59; the unknown id changes nothing.
  EXPECT_EQ(ids(store.getEvents(50, oldest)), rest);
  // With 1 and 3 passed over, limit 5 takes 0, 2, 4, 5, 6; 59 lies past the limit anyway.
  EXPECT_EQ(ids(store.getEvents(5, {"1", "3", "59"})),
            (std::vector<std::string>{"0", "2", "4", "5", "6"}));
  EXPECT_EQ(ids(store.getEvents(0, {"0"})).size(), 10u) << "the default limit";
}

TEST_F(DatabaseHelperTest, RemoveDeletesTheGivenIds) {
  DatabaseHelper store(file());
  for (const char* id : {"a", "b", "c", "d"}) store.addEvent(row(id));
  std::string log = logOf([&] {
    // Empty lists succeed and delete nothing, as the count of 4 right after shows.
    EXPECT_TRUE(store.removeEvents({}));
    EXPECT_TRUE(store.removeEventIds({}));
    EXPECT_EQ(store.getEvents(10)->size(), 4u);
    EXPECT_TRUE(store.removeEvents({row("a")}));
    // Ids already removed or never stored do not make the call fail, and the log stays empty.
    EXPECT_TRUE(store.removeEvents({row("a"), row("c"), row("never")}));
    EXPECT_TRUE(store.removeEventIds({"d", "never"}));
  });
  EXPECT_EQ(log, "");
  EXPECT_EQ(ids(store.getEvents(10)), (std::vector<std::string>{"b"}));
}

TEST_F(DatabaseHelperTest, AStoreThatCannotOpenStaysClosedAndSilent) {
  std::filesystem::create_directory(file());  // a directory where the file should be
  std::string log = logOf([&] {
    // Both an unusable path and an empty path leave the store closed.
    for (const std::filesystem::path& path : {file(), std::filesystem::path()}) {
      DatabaseHelper store(path);
      EXPECT_FALSE(store.isOpen()) << path;
      store.addEvent(row("a"));
      // A closed store answers reads with nullopt, and its writes do nothing.
      EXPECT_EQ(store.getEvents(10), std::nullopt);
      EXPECT_TRUE(store.removeEvents({row("a")})) << "no row is left behind";
    }
  });
  EXPECT_EQ(log, "");
}

TEST_F(DatabaseHelperTest, TheBatchReadWalksTheIndexInsteadOfSortingTheTable) {
  DatabaseHelper store(file());
  SQLite::Database database(file());
  SQLite::Statement plan(database, R"(EXPLAIN QUERY PLAN SELECT rowid, * FROM "EventData" )"
                                   R"(WHERE "appId" = 'a' ORDER BY "time" ASC LIMIT 50)");
  std::string steps;
  while (plan.executeStep()) steps += plan.getColumn(3).getString() + "\n";
  // A single SEARCH step, with no temporary B-tree for ORDER BY, means the rows arrive already in
  // time order because time is the index's second column.
  EXPECT_EQ(steps, "SEARCH EventData USING INDEX EventData_appId_time (appId=?)\n");
}

TEST_F(DatabaseHelperTest, AStoreMadeWithoutTheIndexGainsItAndKeepsItsRows) {
  {
    // The table is built as before the index existed, with one row, and the connection is closed
    // before the helper opens the file.
    SQLite::Database older(file(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    older.exec(
        R"(CREATE TABLE "EventData" ("id" TEXT NOT NULL, "key" TEXT NOT NULL, )"
        R"("time" INTEGER NOT NULL, "sessionId" TEXT NOT NULL, "realtime" BOOLEAN NOT NULL, )"
        R"("data" TEXT NOT NULL, "appId" TEXT NOT NULL, "preEvent" TEXT NOT NULL, )"
        R"(PRIMARY KEY ("id")))");
    older.exec(
        R"(INSERT INTO "EventData" VALUES ('old', 'k', 5, '', 0, '{}', 'com.example.host', ''))");
  }
  DatabaseHelper store(file());
  EXPECT_EQ(ids(store.getEvents(10)), std::vector<std::string>{"old"});
  SQLite::Database database(file());
  EXPECT_EQ(database
                .execAndGet("SELECT count(*) FROM sqlite_master WHERE name = "
                            "'EventData_appId_time'")
                .getInt(),
            1);
}

TEST_F(DatabaseHelperTest, RowsThatCanNeverBeDecodedAreRemovedAndTheRowsAfterThemLeave) {
  DatabaseHelper store(file());
  store.addEvent(row("first", 0));
  store.addEvent(row("last", 9));
  SQLite::Database database(file(), SQLite::OPEN_READWRITE);
  // Rows another program wrote, each older than "last".
  database.exec(
      R"(INSERT INTO "EventData" VALUES ('fraction', 'k', 1.5, '', 0, '{}', 'com.example.host', '');)"
      R"(INSERT INTO "EventData" VALUES ('bytes', x'00', 2, '', 0, '{}', 'com.example.host', '');)"
      R"(INSERT INTO "EventData" VALUES ('word', 'k', 3, '', 'yes', '{}', 'com.example.host', ''))");
  std::string log = logOf([&] {
    // The read deletes each bad row as it meets it, in time order, and still returns the good rows
    // after them within the limit.
    EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"first", "last"}));
  });
  EXPECT_EQ(log,
            "MMP: Removing an event that cannot be read: "
            "The column \"time\" does not hold an integer\n"
            "MMP: Removing an event that cannot be read: The column \"key\" does not hold text\n"
            "MMP: Removing an event that cannot be read: "
            "The column \"realtime\" does not hold an integer\n");
  EXPECT_EQ(database.execAndGet(R"(SELECT group_concat("id") FROM "EventData")").getString(),
            "first,last");
  // The bad rows are gone, so a second read logs nothing.
  log = logOf([&] { EXPECT_EQ(ids(store.getEvents(1)), std::vector<std::string>{"first"}); });
  EXPECT_EQ(log, "");
}

// A text that is not UTF-8 can never be written into an upload's JSON: such a row goes like one
// that does not decode, whichever text column holds it.
TEST_F(DatabaseHelperTest, RowsWithTextThatIsNotUtf8AreRemovedAndTheRowsAfterThemLeave) {
  DatabaseHelper store(file());
  store.addEvent(row("first", 0));
  store.addEvent(row("last", 9));
  SQLite::Database database(file(), SQLite::OPEN_READWRITE);
  const std::string notUtf8 = "CAST(x'6576ff' AS TEXT)";  // "ev" and a lone 0xFF
  for (const char* column : {"id", "key", "sessionId", "data", "preEvent"}) {
    SCOPED_TRACE(column);
    // Each pass inserts a fresh row with time 5 and damages one column of it; the read must delete
    // it, since the next pass inserts the same id again.
    database.exec(
        R"(INSERT INTO "EventData" VALUES ('bad', 'k', 5, '', 0, '{"a":1}', 'com.example.host', ''))");
    database.exec(R"(UPDATE "EventData" SET ")" + std::string(column) + "\" = " + notUtf8 +
                  R"( WHERE "time" = 5)");
    std::string log = logOf([&] {
      EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"first", "last"}));
    });
    EXPECT_EQ(log, "MMP: Removing an event that cannot be read: The column \"" +
                       std::string(column) + "\" does not hold UTF-8 text\n");
    // Only "first" and "last" remain after each pass.
    EXPECT_EQ(database.execAndGet(R"(SELECT count(*) FROM "EventData")").getInt(), 2);
  }
}

// Writes still blocked after the busy timeout by another connection's lock, and writes on a full
// disk: each is logged and changes nothing, and the delete says it failed.
TEST_F(DatabaseHelperTest, FailedWritesAreLoggedAndChangeNothing) {
  test::SqliteFullDisk disk;
  // A busy timeout of 20 ms makes the locked case fail quickly instead of waiting.
  DatabaseHelper store(file(), std::chrono::milliseconds(20));
  SQLite::Database other(file(), SQLite::OPEN_READWRITE);
  struct Case {
    std::string error;
    std::function<void()> fail;
    std::function<void()> recover;
  };
  const Case cases[] = {
      {"database is locked", [&] { other.exec("BEGIN EXCLUSIVE"); }, [&] { other.exec("COMMIT"); }},
      {"database or disk is full", [&] { disk.fill(); }, [&] { disk.free(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // "kept" is stored before the failure, and is removed again at the end of the pass so the next
    // case can store it afresh.
    store.addEvent(row("kept"));
    c.fail();
    std::string log = logOf([&] {
      store.addEvent(row("new"));
      EXPECT_FALSE(store.removeEvents({row("kept")}));
      EXPECT_FALSE(store.removeEventIds({"kept"}));
    });
    c.recover();
    // One line for the failed insert, then one "Error removing records:" line for each of the two
    // failed deletes.
    EXPECT_EQ(log, "MMP: " + c.error + "\nMMP: Error removing records: " + c.error +
                       "\nMMP: Error removing records: " + c.error + "\n");
    // After recovery only "kept" is there: the failed insert left no "new" row, and the failed
    // deletes left "kept" in place.
    EXPECT_EQ(ids(store.getEvents(10)), (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(store.removeEvents({row("kept")}));
    // Once the failure is undone, the same delete succeeds.
    EXPECT_EQ(store.getEvents(10), std::vector<EventData>());
  }
}

TEST_F(DatabaseHelperTest, TwoProcessesInsertingAtOnceLoseNoEvent) {
  // In memory where possible: the lock is as contended, and the disk's flushes add nothing.
  test::TempDirectory directory(test::TempDirectory::ramBackedParent());
  const std::filesystem::path shared = directory.path() / "events.sqlite3";
  DatabaseHelper store(shared);  // the table exists before either process starts
  const int perProcess = 1000;
  const std::string program = test::helperProgram("corvane_events_child");
  test::ChildProcess first(program, {shared.string(), "first", "1000"});
  test::ChildProcess second(program, {shared.string(), "second", "1000"});
  // Each child reports on one line before exiting; its exit code is checked next.
  EXPECT_EQ(first.readLine(), "done") << "no insert failed";
  EXPECT_EQ(second.readLine(), "done") << "no insert failed";
  ASSERT_EQ(first.wait(), 0);
  ASSERT_EQ(second.wait(), 0);
  // The limit of 3000 is above the 2000 expected rows, so getting exactly 2000 shows that no
  // insert was lost.
  EXPECT_EQ(store.getEvents(3 * perProcess)->size(), 2u * perProcess);
}

TEST_F(DatabaseHelperTest, ConcurrentCallersAreServedOneAtATime) {
  DatabaseHelper store(file());
  const int threads = 4;
  const int perThread = 25;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // Ids "t-i" are unique per thread; reads are interleaved with the inserts to contend with
    // them.
    workers.emplace_back([&store, t] {
      for (int i = 0; i < perThread; ++i) {
        store.addEvent(row(std::to_string(t) + "-" + std::to_string(i), i));
        EXPECT_TRUE(store.getEvents(5).has_value());
      }
      // Each thread removes its own "-0" row, leaving 4 × 24 = 96 rows.
      store.removeEvents({row(std::to_string(t) + "-0")});
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(store.getEvents(1000)->size(), static_cast<size_t>(threads * (perThread - 1)));
}

TEST_F(DatabaseHelperTest, SharedStoreLivesInTheDocumentsDirectory) {
  DatabaseHelper& shared = DatabaseHelper::shared();
  // Two calls return the same object.
  EXPECT_EQ(&shared, &DatabaseHelper::shared());
  EXPECT_TRUE(shared.isOpen());
  // The shared store's file is named "vemora_mmp_2.sqlite3", the same store name the batch lock
  // tests use.
  EXPECT_TRUE(std::filesystem::exists(platform.directories.documents() / "vemora_mmp_2.sqlite3"));
}

std::string fileContent(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string, so a missing ".damaged" file fails the
  // comparison.
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Overwrites the file's bytes in place: the same file, as an open connection sees it.
void overwrite(const std::filesystem::path& file, size_t offset, const std::string& bytes) {
  // Opening for both input and output keeps the existing bytes instead of truncating the file.
  std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
  stream.seekp(static_cast<std::streamoff>(offset));
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(DatabaseHelperTest, ADamagedStoreIsKeptAsideAndAFreshOneTakesItsPlace) {
  const std::string garbage(8192, '\x5a');
  struct Case {
    const char* what;
    bool damagedWhileOpen;
    // Offset 4096 begins the second page at SQLite's default page size, so the header stays
    // readable.
    size_t offset;  // where the garbage goes; 0 overwrites the header
  };
  const Case cases[] = {
      {"not a database, found at opening", false, 0},
      {"damaged pages, found at the next read", false, 4096},
      {"not a database any more while open", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // A fresh documents directory per case keeps an earlier case's ".damaged" file from affecting
    // this one.
    std::filesystem::remove_all(platform.directories.documents(), ignored);
    std::optional<DatabaseHelper> store(std::in_place, file());
    {  // rows over several pages
      SQLite::Database database(file(), SQLite::OPEN_READWRITE);
      // A recursive count inserts 100 rows with about 200 bytes of filler each, so the table spans
      // several pages and the garbage at 4096 hits table data.
      database.exec(
          R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100))"
          R"( INSERT INTO "EventData" SELECT 'old-' || i, 'k', i, '', 0, )"
          R"(printf('{"filler":"%.200c"}', 'f'), 'com.example.host', '' FROM n)");
    }
    // The first two cases close the store before damaging the file, so opening or the next read
    // meets the damage; the third keeps the connection open.
    if (!c.damagedWhileOpen) store.reset();
    overwrite(file(), c.offset, garbage);
    // The damaged bytes are captured now, to compare with the copy that is set aside.
    const std::string damaged = fileContent(file());
    if (!store) store.emplace(file());

    // This first read is where damage found after opening shows up; its result is not used.
    store->getEvents(50);
    store->addEvent(row("new", 1000));
    // The old rows went with the damaged file; the fresh store holds only the row added after it.
    EXPECT_EQ(ids(store->getEvents(50)), std::vector<std::string>{"new"});
    EXPECT_EQ(fileContent(file().string() + ".damaged"), damaged);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".damaged.1")) << "set aside once";
  }
}

mode_t permissions(const std::filesystem::path& path) {
  struct stat status {};
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; the
  // mask keeps only the permission bits.
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777;
}

TEST_F(DatabaseHelperTest, TheStoreAndItsJournalArePrivate) {
  { DatabaseHelper store(file()); }
  EXPECT_EQ(permissions(file()), 0600u);

  std::filesystem::permissions(file(), std::filesystem::perms(0644));  // an earlier version's
  // Reopening the file, and writing to it, brings its mode back to 0600.
  DatabaseHelper store(file());
  store.addEvent(row("a"));
  EXPECT_EQ(permissions(file()), 0600u);
  // SQLite gives a journal the mode of its database: a journal kept after the write shows it.
  SQLite::Database other(file(), SQLite::OPEN_READWRITE);
  // PERSIST keeps the journal file after the transaction, so its mode can still be read.
  other.exec("PRAGMA journal_mode = PERSIST");
  other.exec(R"(DELETE FROM "EventData")");
  EXPECT_EQ(permissions(file().string() + "-journal"), 0600u);
}

}  // namespace
}  // namespace corvane::core

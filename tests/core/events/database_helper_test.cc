#include "core/events/database_helper.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/dev_mode.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"

namespace corvane::core {
namespace {

class DatabaseHelperTest : public testing::Test {
 protected:
  std::filesystem::path file() { return platform.directories.documents() / "events.sqlite3"; }

  static EventData row(std::string id, int64_t time = 1, std::string appId = "com.example.host") {
    return EventData(std::move(id), "key", time, "", false, "{}", "", std::move(appId));
  }

  static std::vector<std::string> ids(const std::optional<std::vector<EventData>>& events) {
    std::vector<std::string> result;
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
      "index sqlite_autoindex_EventData_1 ",  // the primary key's own index, nothing more
  };
  EXPECT_EQ(objects, expected);
  EXPECT_EQ(database.execAndGet("PRAGMA journal_mode").getString(), "delete")
      << "SQLite's default journal";
}

TEST_F(DatabaseHelperTest, SecondLaunchReadsWhatTheFirstLeft) {
  const EventData first("1a2b", "purchase", 1700000000, "s1", true, R"({"é":"ü","n":[1,2]})",
                        "0f0f", "com.example.host");
  const EventData second("3c4d", "qvt_mmp_screen_view", 1700000001, "", false, "{}", "",
                         "com.example.host");
  {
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
  EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"10", "20", "30"}));

  options.useExtraCode("old");
  EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"other"}));

  options.useExtraCode("");
  platform.bundleFake.identifier = std::nullopt;  // an empty app id reads every app's events
  EXPECT_EQ(ids(store.getEvents(50)), (std::vector<std::string>{"other", "10", "20", "30"}));
}

TEST_F(DatabaseHelperTest, FetchLimit) {
  DatabaseHelper store(file());
  EXPECT_EQ(store.getEvents(50), std::vector<EventData>()) << "an empty store gives an empty list";
  for (int time = 0; time < 60; ++time) store.addEvent(row(std::to_string(time), time));
  struct Case {
    int64_t limit;
    size_t rows;
  };
  for (Case c : {Case{0, 10}, Case{-3, 10}, Case{1, 1}, Case{50, 50}, Case{100, 60}}) {
    EXPECT_EQ(store.getEvents(c.limit)->size(), c.rows) << c.limit;
  }
}

TEST_F(DatabaseHelperTest, RemoveDeletesTheGivenIds) {
  DatabaseHelper store(file());
  for (const char* id : {"a", "b", "c"}) store.addEvent(row(id));
  std::string log = logOf([&] {
    store.removeEvents({});
    EXPECT_EQ(store.getEvents(10)->size(), 3u);
    store.removeEvents({row("a")});
    store.removeEvents({row("a"), row("c"), row("never")});
  });
  EXPECT_EQ(log, "");
  EXPECT_EQ(ids(store.getEvents(10)), (std::vector<std::string>{"b"}));
}

TEST_F(DatabaseHelperTest, AStoreThatCannotOpenStaysClosedAndSilent) {
  std::filesystem::create_directory(file());  // a directory where the file should be
  std::string log = logOf([&] {
    for (const std::filesystem::path& path : {file(), std::filesystem::path()}) {
      DatabaseHelper store(path);
      EXPECT_FALSE(store.isOpen()) << path;
      store.addEvent(row("a"));
      EXPECT_EQ(store.getEvents(10), std::nullopt);
      store.removeEvents({row("a")});
    }
  });
  EXPECT_EQ(log, "");
}

TEST_F(DatabaseHelperTest, ARowThatDoesNotDecodeFailsTheWholeFetch) {
  DatabaseHelper store(file());
  store.addEvent(row("good", 1));
  SQLite::Database database(file(), SQLite::OPEN_READWRITE);
  const char* broken[] = {
      R"(INSERT INTO "EventData" VALUES ('bad', 'k', 'late', '', 0, '{}', 'com.example.host', ''))",
      R"(UPDATE "EventData" SET "time" = 2, "key" = x'00' WHERE "id" = 'bad')",
  };
  for (const char* sql : broken) {
    database.exec(sql);
    std::string log = logOf([&] { EXPECT_EQ(store.getEvents(10), std::nullopt) << sql; });
    EXPECT_EQ(log, "");
  }
}

TEST_F(DatabaseHelperTest, WritesBlockedByAnotherConnectionAreLoggedAndChangeNothing) {
  DatabaseHelper store(file());
  store.addEvent(row("kept"));
  SQLite::Database other(file(), SQLite::OPEN_READWRITE);
  other.exec("BEGIN EXCLUSIVE");
  std::string log = logOf([&] {
    store.addEvent(row("new"));
    store.removeEvents({row("kept")});
  });
  other.exec("COMMIT");
  EXPECT_EQ(log, "MMP: database is locked\nMMP: Error removing records: database is locked\n");
  EXPECT_EQ(ids(store.getEvents(10)), (std::vector<std::string>{"kept"}));
}

TEST_F(DatabaseHelperTest, ConcurrentCallersAreServedOneAtATime) {
  DatabaseHelper store(file());
  const int threads = 4;
  const int perThread = 25;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&store, t] {
      for (int i = 0; i < perThread; ++i) {
        store.addEvent(row(std::to_string(t) + "-" + std::to_string(i), i));
        EXPECT_TRUE(store.getEvents(5).has_value());
      }
      store.removeEvents({row(std::to_string(t) + "-0")});
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(store.getEvents(1000)->size(), static_cast<size_t>(threads * (perThread - 1)));
}

TEST_F(DatabaseHelperTest, SharedStoreLivesInTheDocumentsDirectory) {
  DatabaseHelper& shared = DatabaseHelper::shared();
  EXPECT_EQ(&shared, &DatabaseHelper::shared());
  EXPECT_TRUE(shared.isOpen());
  EXPECT_TRUE(std::filesystem::exists(platform.directories.documents() / "vemora_mmp_2.sqlite3"));
}

}  // namespace
}  // namespace corvane::core

#include "core/events/database_helper.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "platform/files/app_directories.h"
#include "platform/platform.h"

namespace corvane::core {
namespace {

// The table as the first launch made it; later launches use it as it is.
constexpr const char* kCreateTable =
    R"(CREATE TABLE "EventData" ("id" TEXT NOT NULL, "key" TEXT NOT NULL, )"
    R"("time" INTEGER NOT NULL, "sessionId" TEXT NOT NULL, "realtime" BOOLEAN NOT NULL, )"
    R"("data" TEXT NOT NULL, "appId" TEXT NOT NULL, "preEvent" TEXT NOT NULL, PRIMARY KEY ("id")))";

constexpr const char* kInsert =
    R"(INSERT INTO "EventData" ("id", "key", "time", "sessionId", "realtime", "data", "appId", )"
    R"("preEvent") VALUES (:id, :key, :time, :sessionId, :realtime, :data, :appId, :preEvent))";

constexpr const char* kSelectOfApp =
    R"(SELECT * FROM "EventData" WHERE "appId" = ? ORDER BY "time" ASC LIMIT ?)";
constexpr const char* kSelectAll = R"(SELECT * FROM "EventData" ORDER BY "time" ASC LIMIT ?)";

constexpr const char* kDelete = R"(DELETE FROM "EventData" WHERE "id" = ?)";

constexpr int64_t kDefaultLimit = 10;

// Binds each key of a record to the statement parameter of the same name.
class ParameterEncoder final : public KeyedEncoder {
 public:
  explicit ParameterEncoder(SQLite::Statement& statement) : statement_(statement) {}

  void encodeText(std::string_view key, const std::string& value) override {
    statement_.bindNoCopy(parameter(key), value);
  }
  void encodeInteger(std::string_view key, int64_t value) override {
    statement_.bind(parameter(key), value);
  }
  void encodeBoolean(std::string_view key, bool value) override {
    statement_.bind(parameter(key), static_cast<int64_t>(value ? 1 : 0));
  }

 private:
  static std::string parameter(std::string_view key) {
    std::string name(1, ':');
    name.append(key);
    return name;
  }

  SQLite::Statement& statement_;
};

// Reads each key of a record from the column of the same name in the statement's current row.
class ColumnDecoder final : public KeyedDecoder {
 public:
  explicit ColumnDecoder(SQLite::Statement& statement) : statement_(statement) {}

  Result<std::string> decodeText(std::string_view key) override {
    std::optional<SQLite::Column> column = find(key);
    if (!column) return missing(key);
    if (!column->isText()) return mistyped(key, "text");
    return column->getString();
  }
  Result<int64_t> decodeInteger(std::string_view key) override {
    std::optional<SQLite::Column> column = find(key);
    if (!column) return missing(key);
    if (!column->isInteger()) return mistyped(key, "an integer");
    return column->getInt64();
  }
  // SQLite keeps a Boolean as the integer 0 (false) or any other integer (true).
  Result<bool> decodeBoolean(std::string_view key) override {
    Result<int64_t> integer = decodeInteger(key);
    if (!integer) return integer.error();
    return integer.value() != 0;
  }

 private:
  std::optional<SQLite::Column> find(std::string_view key) {
    for (int index = 0; index < statement_.getColumnCount(); ++index) {
      if (key == statement_.getColumnName(index)) return statement_.getColumn(index);
    }
    return std::nullopt;
  }
  static Error missing(std::string_view key) {
    return Error("DatabaseHelper", 0, "No column \"" + std::string(key) + "\" in the row");
  }
  static Error mistyped(std::string_view key, const char* kind) {
    return Error("DatabaseHelper", 0,
                 "The column \"" + std::string(key) + "\" does not hold " + kind);
  }

  SQLite::Statement& statement_;
};

struct SharedStore {
  std::mutex mutex;
  DatabaseHelper* instance = nullptr;  // guarded by mutex
};

SharedStore& sharedStore() {
  static SharedStore* store = new SharedStore();
  return *store;
}

std::filesystem::path sharedFile() {
  std::filesystem::path documents = platform::current().appDirectories().documents();
  if (documents.empty()) return {};
  return documents / DatabaseHelper::kFileName;
}

}  // namespace

// The open database and the serial queue its accesses run on, one at a time, each caller waiting
// for its own. The queue is a mutex: like a platform serial queue's synchronous submission, it
// runs the access on the caller's thread once the accesses before it are done. (Handing each
// access to a thread of its own and waking the caller afterwards cost up to a millisecond per
// insert, doubling the time a tracked event holds the host's thread.) What SQLite throws is caught
// inside the access and comes back as a value.
class DatabaseHelper::Connection {
 public:
  explicit Connection(const std::filesystem::path& file)
      : database_(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {}

  // Runs the access as one deferred transaction, committed when it succeeds and rolled back when
  // it fails. The failure's text; none on success.
  template <class Access>
  std::optional<std::string> write(Access&& access) {
    std::lock_guard queue(queue_);
    try {
      SQLite::Transaction transaction(database_);
      access(database_);
      transaction.commit();
      return std::nullopt;
    } catch (const SQLite::Exception& failure) {
      return failure.what();
    }
  }

  // Runs an access that answers an optional value; absent when it fails.
  template <class Access>
  std::invoke_result_t<Access&, SQLite::Database&> read(Access&& access) {
    std::lock_guard queue(queue_);
    try {
      return access(database_);
    } catch (const SQLite::Exception&) {
      return std::nullopt;
    }
  }

 private:
  std::mutex queue_;
  SQLite::Database database_;
};

DatabaseHelper::DatabaseHelper(const std::filesystem::path& file) {
  initDb(file);
  createTable();
}

DatabaseHelper::~DatabaseHelper() = default;

DatabaseHelper& DatabaseHelper::shared() {
  std::lock_guard lock(sharedStore().mutex);
  // Never destroyed but by a test: accesses may still come while the process exits.
  if (!sharedStore().instance) sharedStore().instance = new DatabaseHelper(sharedFile());
  return *sharedStore().instance;
}

void DatabaseHelper::resetSharedForTesting() {
  std::lock_guard lock(sharedStore().mutex);
  delete std::exchange(sharedStore().instance, nullptr);
}

void DatabaseHelper::initDb(const std::filesystem::path& file) {
  // An empty path would make SQLite open a private temporary database.
  if (file.empty()) return;
  try {
    dbQueue_ = std::make_unique<Connection>(file);
  } catch (const SQLite::Exception&) {
    // The store stays closed; nothing says so but the absent fetches.
  }
}

void DatabaseHelper::createTable() {
  if (!dbQueue_) return;
  // A failure is expected on every launch after the first: the table and its rows are there.
  dbQueue_->write([](SQLite::Database& database) { database.exec(kCreateTable); });
}

void DatabaseHelper::addEvent(const EventData& event) {
  if (!dbQueue_) return;
  std::optional<std::string> failure = dbQueue_->write([&](SQLite::Database& database) {
    SQLite::Statement insert(database, kInsert);
    ParameterEncoder encoder(insert);
    event.encode(encoder);
    insert.exec();
  });
  if (failure) Logger::log(*failure);
}

std::optional<std::vector<EventData>> DatabaseHelper::getEvents(int64_t limit) {
  if (!dbQueue_) return std::nullopt;
  std::string appId = DeviceInfo::getAppId();
  int64_t rows = limit > 0 ? limit : kDefaultLimit;
  return dbQueue_->read([&](SQLite::Database& database) -> std::optional<std::vector<EventData>> {
    SQLite::Statement select(database, appId.empty() ? kSelectAll : kSelectOfApp);
    int parameter = 1;
    if (!appId.empty()) select.bind(parameter++, appId);
    select.bind(parameter, rows);
    std::vector<EventData> events;
    ColumnDecoder decoder(select);
    while (select.executeStep()) {
      Result<EventData> event = EventData::decode(decoder);
      if (!event) return std::nullopt;
      events.push_back(std::move(event).value());
    }
    return events;
  });
}

void DatabaseHelper::removeEvents(const std::vector<EventData>& events) {
  if (!dbQueue_ || events.empty()) return;
  std::optional<std::string> failure = dbQueue_->write([&](SQLite::Database& database) {
    SQLite::Statement remove(database, kDelete);
    for (const EventData& event : events) {
      remove.reset();
      remove.bind(1, event.id());
      remove.exec();
    }
  });
  if (failure) Logger::log("Error removing records: " + *failure);
}

}  // namespace corvane::core

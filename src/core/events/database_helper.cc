#include "core/events/database_helper.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/text.h"
#include "core/events/lock_wait.h"
#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "platform/dispatch/serial_lock.h"
#include "platform/files/app_directories.h"
#include "platform/files/damaged_file.h"
#include "platform/platform.h"

namespace corvane::core {
namespace {

// The table as the first launch made it; later launches use it as it is.
constexpr const char* kCreateTable =
    R"(CREATE TABLE "EventData" ("id" TEXT NOT NULL, "key" TEXT NOT NULL, )"
    R"("time" INTEGER NOT NULL, "sessionId" TEXT NOT NULL, "realtime" BOOLEAN NOT NULL, )"
    R"("data" TEXT NOT NULL, "appId" TEXT NOT NULL, "preEvent" TEXT NOT NULL, PRIMARY KEY ("id")))";

// Serves the batch read (the oldest rows of one app id) without scanning and sorting the whole
// table, however many events wait. A store made before it existed gains it at its next opening.
constexpr const char* kCreateIndex =
    R"(CREATE INDEX IF NOT EXISTS "EventData_appId_time" ON "EventData" ("appId", "time"))";

// The table when the file has none yet, then its index.
void createSchema(SQLite::Database& database) {
  if (!database.tableExists("EventData")) database.exec(kCreateTable);
  database.exec(kCreateIndex);
}

constexpr const char* kInsert =
    R"(INSERT INTO "EventData" ("id", "key", "time", "sessionId", "realtime", "data", "appId", )"
    R"("preEvent") VALUES (:id, :key, :time, :sessionId, :realtime, :data, :appId, :preEvent))";

// The row id comes first, to remove a row that does not decode; then every column, in the order
// in which a record decodes them.
constexpr const char* kSelectOfApp =
    R"(SELECT rowid, "id", "key", "time", "sessionId", "appId", "realtime", "data", "preEvent" )"
    R"(FROM "EventData" WHERE "appId" = ? ORDER BY "time" ASC LIMIT ?)";
constexpr const char* kSelectAll =
    R"(SELECT rowid, "id", "key", "time", "sessionId", "appId", "realtime", "data", "preEvent" )"
    R"(FROM "EventData" ORDER BY "time" ASC LIMIT ?)";

constexpr const char* kDelete = R"(DELETE FROM "EventData" WHERE "id" = ?)";
constexpr const char* kDeleteRow = R"(DELETE FROM "EventData" WHERE rowid = ?)";

// SQLite's companions of a database file, which belong to it and move with it.
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-journal", "-wal", "-shm"};

constexpr int64_t kDefaultLimit = 10;
// Room made at once for the events of a fetch: a batch's worth; a larger limit grows as it fills.
constexpr int64_t kUsualBatch = 50;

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

// Reads each key of a record from the column of the same name in the statement's current row,
// through one column object per column made at the first row: a column object reads the row
// current when asked, and making one shares the statement's ownership, an atomic count up and
// down. A text that is not UTF-8 fails its key: no upload could carry it.
class ColumnDecoder final : public KeyedDecoder {
 public:
  explicit ColumnDecoder(SQLite::Statement& statement) : statement_(statement) {
    for (int index = 0; index < statement_.getColumnCount(); ++index) {
      names_.emplace_back(statement_.getColumnName(index));
    }
  }

  Result<std::string> decodeText(std::string_view key) override {
    const SQLite::Column* column = find(key);
    if (column == nullptr) return missing(key);
    if (!column->isText()) return mistyped(key, "text");
    std::string_view text(column->getText(), static_cast<size_t>(column->getBytes()));
    if (!text::isValidUtf8(text)) return mistyped(key, "UTF-8 text");
    return std::string(text);
  }
  Result<int64_t> decodeInteger(std::string_view key) override {
    const SQLite::Column* column = find(key);
    if (column == nullptr) return missing(key);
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
  // Every row is decoded asking for the same keys in the same order, which the select's columns
  // follow: the search starts after the column found last, where the next key is.
  const SQLite::Column* find(std::string_view key) {
    if (columns_.empty()) {
      for (int index = 0; index < static_cast<int>(names_.size()); ++index) {
        columns_.push_back(statement_.getColumn(index));
      }
    }
    for (size_t tried = 0; tried < names_.size(); ++tried) {
      next_ = next_ + 1 < names_.size() ? next_ + 1 : 0;
      if (names_[next_] == key) return &columns_[next_];
    }
    return nullptr;
  }
  static Error missing(std::string_view key) {
    return Error("DatabaseHelper", 0, "No column \"" + std::string(key) + "\" in the row");
  }
  static Error mistyped(std::string_view key, const char* kind) {
    return Error("DatabaseHelper", 0,
                 "The column \"" + std::string(key) + "\" does not hold " + kind);
  }

  SQLite::Statement& statement_;
  std::vector<std::string_view> names_;
  std::vector<SQLite::Column> columns_;  // made at the first row, when there is one to read
  size_t next_ = 0;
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

// SQLite creates a database with the process's default mode and gives its journal the mode of its
// database: made first, private to the user, the file keeps both private. A store made by an
// earlier version is made private too.
void createPrivateFile(const std::filesystem::path& file) {
  int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return;  // SQLite's own opening reports why
  fchmod(descriptor, 0600);
  close(descriptor);
}

// Which file a path names, to tell whether it is still the one opened.
std::optional<std::pair<dev_t, ino_t>> identity(const std::filesystem::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return std::nullopt;
  return std::pair(status.st_dev, status.st_ino);
}

// A file that SQLite finds is no database, or a damaged one: it stays so, whatever is retried.
bool isDamage(const SQLite::Exception& failure) {
  int code = failure.getErrorCode() & 0xFF;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

}  // namespace

// The open database and the serial queue its accesses run on, one at a time, each caller waiting
// for its own. The queue is a SerialLock: like a platform serial queue's synchronous submission,
// it runs the access on the caller's thread once the accesses asked for before it are done, so
// the delete that follows an accepted batch goes at its turn, however fast the host tracks
// events meanwhile. (Handing each access to a thread of its own and waking the caller afterwards
// cost up to a millisecond per insert, doubling the time a tracked event holds the host's
// thread.) What SQLite throws is caught inside the access and comes back as a value.
//
// Another connection (a second process of the app) may hold the file's lock: an access waits for
// it as LockWait says. A file that SQLite finds damaged is kept aside and a fresh store
// takes its place, on which the access runs once more.
//
// Statements are prepared once per opened file and kept: an access takes one through
// statement(), which hands it back reset and without bindings when the access ends. Only accesses
// use them, so they too are used one at a time.
class DatabaseHelper::Connection {
 public:
  Connection(std::filesystem::path file, std::chrono::milliseconds busyTimeout)
      : file_(std::move(file)), lockWait_(file_, busyTimeout) {
    open();
  }

  // Runs the access as one transaction, committed when it succeeds and rolled back when it fails.
  // It takes the write lock at once: a transaction that reads first and then waits to write can
  // meet another one waiting for its read to end, and SQLite then fails it without waiting. The
  // failure's text; none on success.
  // The statement of this SQL text (one of the constants above), prepared at its first use on the
  // file now open. Only from inside an access.
  SQLite::Statement& statement(const char* sql) {
    std::unique_ptr<SQLite::Statement>& prepared = statements_[sql];
    if (!prepared) prepared = std::make_unique<SQLite::Statement>(*database_, sql);
    inUse_.push_back(prepared.get());
    return *prepared;
  }

  template <class Access>
  std::optional<std::string> write(Access&& access) {
    std::lock_guard queue(queue_);
    return run([&](SQLite::Database& database) {
      SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
      access(database);
      transaction.commit();
    });
  }

  // Runs an access that answers an optional value; absent when it fails.
  template <class Access>
  std::invoke_result_t<Access&, SQLite::Database&> read(Access&& access) {
    std::lock_guard queue(queue_);
    std::invoke_result_t<Access&, SQLite::Database&> answer;
    if (run([&](SQLite::Database& database) { answer = access(database); })) return {};
    return answer;
  }

 private:
  template <class Access>
  std::optional<std::string> run(const Access& access) {
    for (bool afresh = false;; afresh = true) {
      if (!database_) return "The event store could not be opened";
      try {
        access(*database_);
        releaseStatements();
        return std::nullopt;
      } catch (const SQLite::Exception& failure) {
        releaseStatements();
        if (afresh || !isDamage(failure)) return failure.what();
        Logger::log(std::string("Event store damaged, starting a new one: ") + failure.what());
        startAfresh();
      }
    }
  }

  void open() {
    createPrivateFile(file_);
    // Accesses already run one at a time: SQLite's own lock around each call would only repeat
    // that, on every step and every column read.
    database_.emplace(file_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    lockWait_.install(database_->getHandle());
    opened_ = identity(file_);
  }

  // Ends the statements' work of the access, so that none keeps a read open or points at the
  // access's texts. A failed step makes reset report that failure again: it is known already.
  void releaseStatements() {
    for (SQLite::Statement* statement : inUse_) {
      statement->tryReset();
      statement->clearBindings();
    }
    inUse_.clear();
  }

  // Sets the damaged file aside with its journal, unless another process already did and a new
  // file stands in its place, and opens a new store with the table and its index.
  void startAfresh() {
    statements_.clear();
    database_.reset();
    if (identity(file_) == opened_) platform::keepDamagedFileAside(file_, kCompanionSuffixes);
    try {
      open();
      SQLite::Transaction transaction(*database_, SQLite::TransactionBehavior::IMMEDIATE);
      createSchema(*database_);
      transaction.commit();
    } catch (const SQLite::Exception&) {
      database_.reset();
    }
  }

  platform::dispatch::SerialLock queue_;
  const std::filesystem::path file_;
  LockWait lockWait_;
  std::optional<SQLite::Database> database_;
  std::optional<std::pair<dev_t, ino_t>> opened_;
  // Declared after the database: destroyed before it.
  std::unordered_map<const char*, std::unique_ptr<SQLite::Statement>> statements_;
  std::vector<SQLite::Statement*> inUse_;
};

DatabaseHelper::DatabaseHelper(const std::filesystem::path& file,
                               std::chrono::milliseconds busyTimeout)
    : file_(file) {
  initDb(file, busyTimeout);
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

void DatabaseHelper::initDb(const std::filesystem::path& file,
                            std::chrono::milliseconds busyTimeout) {
  // An empty path would make SQLite open a private temporary database.
  if (file.empty()) return;
  try {
    dbQueue_ = std::make_unique<Connection>(file, busyTimeout);
  } catch (const SQLite::Exception&) {
    // The store stays closed; nothing says so but the absent fetches.
  }
}

void DatabaseHelper::createTable() {
  if (!dbQueue_) return;
  std::optional<std::string> failure = dbQueue_->write(createSchema);
  if (failure) Logger::log(*failure);
}

void DatabaseHelper::addEvent(const EventData& event) {
  if (!dbQueue_) return;
  std::optional<std::string> failure = dbQueue_->write([&](SQLite::Database&) {
    SQLite::Statement& insert = dbQueue_->statement(kInsert);
    ParameterEncoder encoder(insert);
    event.encode(encoder);
    insert.exec();
  });
  if (failure) Logger::log(*failure);
}

std::optional<std::vector<EventData>> DatabaseHelper::getEvents(
    int64_t limit, const std::unordered_set<std::string>& passedOver) {
  if (!dbQueue_) return std::nullopt;
  std::string appId = DeviceInfo::getAppId();
  int64_t wanted = limit > 0 ? limit : kDefaultLimit;
  // Rows passed over may be among the first ones read, at most all of them: the rows wanted are
  // within as many more. Skipped as they are read, they cost nothing when there are none.
  auto rows = static_cast<int64_t>(std::min<uint64_t>(
      static_cast<uint64_t>(wanted) + passedOver.size(), std::numeric_limits<int64_t>::max()));
  std::vector<UnreadableRow> unreadable;
  std::optional<std::vector<EventData>> events =
      dbQueue_->read([&](SQLite::Database&) -> std::optional<std::vector<EventData>> {
        unreadable.clear();
        SQLite::Statement& select = dbQueue_->statement(appId.empty() ? kSelectAll : kSelectOfApp);
        int parameter = 1;
        if (!appId.empty()) select.bind(parameter++, appId);
        select.bind(parameter, rows);
        std::vector<EventData> events;
        events.reserve(static_cast<size_t>(std::min(wanted, kUsualBatch)));
        ColumnDecoder decoder(select);
        while (static_cast<int64_t>(events.size()) < wanted && select.executeStep()) {
          Result<EventData> event = EventData::decode(decoder);
          if (!event) {
            unreadable.push_back({select.getColumn(0).getInt64(), event.error()});
          } else if (passedOver.empty() || !passedOver.contains(event.value().id())) {
            events.push_back(std::move(event).value());
          }
        }
        return events;
      });
  if (events && !unreadable.empty()) removeUnreadableRows(unreadable);
  return events;
}

// A row that does not decode (one another program wrote, say) can never be sent: it goes, with a
// log line, so that it does not hold back the rows after it.
void DatabaseHelper::removeUnreadableRows(const std::vector<UnreadableRow>& rows) {
  for (const UnreadableRow& row : rows) {
    Logger::log("Removing an event that cannot be read: " + row.reason.localizedDescription());
  }
  std::optional<std::string> failure = dbQueue_->write([&](SQLite::Database&) {
    SQLite::Statement& remove = dbQueue_->statement(kDeleteRow);
    for (const UnreadableRow& row : rows) {
      remove.reset();
      remove.bind(1, row.rowId);
      remove.exec();
    }
  });
  if (failure) Logger::log("Error removing records: " + *failure);
}

// Deletes, in one write, the rows of the ids `idOf` gives the items. A closed store holds
// no rows to delete.
template <class Items, class IdOf>
bool DatabaseHelper::removeRowsOf(const Items& items, IdOf idOf) {
  if (!dbQueue_ || items.empty()) return true;
  std::optional<std::string> failure = dbQueue_->write([&](SQLite::Database&) {
    SQLite::Statement& remove = dbQueue_->statement(kDelete);
    for (const auto& item : items) {
      remove.reset();
      remove.bind(1, std::invoke(idOf, item));
      remove.exec();
    }
  });
  if (!failure) return true;
  Logger::log("Error removing records: " + *failure);
  return false;
}

bool DatabaseHelper::removeEvents(const std::vector<EventData>& events) {
  return removeRowsOf(events, &EventData::id);
}

bool DatabaseHelper::removeEventIds(const std::unordered_set<std::string>& ids) {
  return removeRowsOf(ids, std::identity());
}

}  // namespace corvane::core

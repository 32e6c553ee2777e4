#pragma once

namespace corvane::test {

// SQLite unable to write, as on a full disk, on demand. Tests run as root, whom no file mode
// stops, so a read-only file or folder cannot make a write fail; this can. While an object of
// this class lives, SQLite's default file system is one of its own that passes every call on to
// the one it replaces, except that once fill() is called each write to a file fails with
// SQLITE_FULL ("database or disk is full"), as SQLite's own answer to a full disk is; free()
// lets writes through again. Reads go on all the while. Only the connections opened while it
// lives use it, so make it before the store under test is opened. One at a time.
class SqliteFullDisk {
 public:
  SqliteFullDisk();
  // Writes work again, and connections opened from now on use SQLite's own file system.
  ~SqliteFullDisk();
  SqliteFullDisk(const SqliteFullDisk&) = delete;
  SqliteFullDisk& operator=(const SqliteFullDisk&) = delete;

  void fill();
  void free();
};

}  // namespace corvane::test

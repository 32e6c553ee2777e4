#include "support/sqlite_full_disk.h"

#include <sqlite3.h>

#include <atomic>

namespace corvane::test {
namespace {

std::atomic<bool> diskFull{false};

// SQLite's own file system, as it was before any of these replaced it.
sqlite3_vfs* original() {
  static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
  return vfs;
}

// A file of this file system: the original file system's file follows it in the same memory.
struct FullDiskFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* realFile(sqlite3_file* file) { return reinterpret_cast<FullDiskFile*>(file)->real; }

template <class Member>
struct MemberType;
template <class Owner, class Type>
struct MemberType<Type Owner::*> {
  using type = Type;
};

// Calls the same method of the original file.
template <auto Method, class = typename MemberType<decltype(Method)>::type>
struct Forward;
template <auto Method, class Result, class... Args>
struct Forward<Method, Result (*)(sqlite3_file*, Args...)> {
  static Result call(sqlite3_file* file, Args... args) {
    sqlite3_file* real = realFile(file);
    return (real->pMethods->*Method)(real, args...);
  }
};

int failingWrite(sqlite3_file* file, const void* bytes, int count, sqlite3_int64 offset) {
  if (diskFull) return SQLITE_FULL;
  return Forward<&sqlite3_io_methods::xWrite>::call(file, bytes, count, offset);
}

// The first version's methods: without shared memory or memory mapping, which a store in
// SQLite's default journal mode does not use.
const sqlite3_io_methods kFileMethods = {
    1,
    &Forward<&sqlite3_io_methods::xClose>::call,
    &Forward<&sqlite3_io_methods::xRead>::call,
    &failingWrite,
    &Forward<&sqlite3_io_methods::xTruncate>::call,
    &Forward<&sqlite3_io_methods::xSync>::call,
    &Forward<&sqlite3_io_methods::xFileSize>::call,
    &Forward<&sqlite3_io_methods::xLock>::call,
    &Forward<&sqlite3_io_methods::xUnlock>::call,
    &Forward<&sqlite3_io_methods::xCheckReservedLock>::call,
    &Forward<&sqlite3_io_methods::xFileControl>::call,
    &Forward<&sqlite3_io_methods::xSectorSize>::call,
    &Forward<&sqlite3_io_methods::xDeviceCharacteristics>::call,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int openWrapped(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* flagsOut) {
  auto* outer = reinterpret_cast<FullDiskFile*>(file);
  outer->real = reinterpret_cast<sqlite3_file*>(outer + 1);
  outer->real->pMethods = nullptr;
  int status = original()->xOpen(original(), name, outer->real, flags, flagsOut);
  // SQLite closes a file whose methods are set, even when its opening failed.
  outer->base.pMethods = outer->real->pMethods != nullptr ? &kFileMethods : nullptr;
  return status;
}

// The original file system with its files wrapped, as SQLite's own test shims make theirs.
sqlite3_vfs& fullDiskVfs() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs made = *original();
    made.pNext = nullptr;
    made.zName = "corvane-test-full-disk";
    made.szOsFile = static_cast<int>(sizeof(FullDiskFile)) + original()->szOsFile;
    made.xOpen = &openWrapped;
    return made;
  }();
  return vfs;
}

}  // namespace

SqliteFullDisk::SqliteFullDisk() { sqlite3_vfs_register(&fullDiskVfs(), 1); }

SqliteFullDisk::~SqliteFullDisk() {
  free();
  sqlite3_vfs_unregister(&fullDiskVfs());
  sqlite3_vfs_register(original(), 1);
}

void SqliteFullDisk::fill() { diskFull = true; }

void SqliteFullDisk::free() { diskFull = false; }

}  // namespace corvane::test

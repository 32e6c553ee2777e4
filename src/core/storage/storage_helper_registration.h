#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::core {

// Registers StorageHelper: its initialiser "init" and every operation but the stored auth
// answer's decoding.
void registerStorageHelper(platform::runtime::ClassTable& table);

}  // namespace corvane::core

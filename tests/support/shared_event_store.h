#pragma once

#include <filesystem>

namespace corvane::test {

// The documents directory in which the test program opened the process's event store, up front:
// the store stays where it was first opened, and each test's own directories go when it ends.
std::filesystem::path sharedEventStoreDocuments();

}  // namespace corvane::test

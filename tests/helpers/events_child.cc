// A process that inserts events into an event store, for the tests of a store that several
// processes of one app share.
//   events_child FILE PREFIX COUNT
//       inserts COUNT events with the ids PREFIX-0, PREFIX-1... into the store in FILE, with the
//       debug log on, so that a failed insert writes its line to standard output; then writes
//       "done".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/events/database_helper.h"
#include "core/logging/logger.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: events_child FILE PREFIX COUNT\n", stderr);
    return 2;
  }
  using corvane::core::EventData;
  corvane::core::Logger::setDevMode(true);
  corvane::core::DatabaseHelper store(argv[1]);
  if (!store.isOpen()) return 3;
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    store.addEvent(EventData(std::string(argv[2]) + "-" + std::to_string(i), "purchase", i, "",
                             false, "{}", "", "com.example.host"));
  }
  std::puts("done");
  return 0;
}

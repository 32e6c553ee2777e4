// Counts how often an idle SDK wakes up. It starts the SDK through the facade against the local
// partner back end (in this process), tracks a few events, waits for their batch to be accepted,
// then counts the context switches of every thread of the process over a stretch of idleness and
// prints them per thread. The SDK's own threads are named "cv.*"; the back end's threads carry the
// program's name.
//
//   corvane-idle-wakeups [SECONDS]     (10 by default)
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "corvane/corvane.h"
#include "corvane/host_app.h"
#include "partner_back_end/app_secret.h"
#include "partner_back_end/partner_back_end.h"

namespace {

struct Switches {
  std::string name;
  long voluntary = 0;
  long involuntary = 0;
};

std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Every thread of this process now, by thread id.
std::map<int, Switches> readThreads() {
  std::map<int, Switches> threads;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    Switches switches{firstLine(task.path() / "comm")};
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      std::istringstream fields(line);
      std::string key;
      long value = 0;
      fields >> key >> value;
      if (key == "voluntary_ctxt_switches:") switches.voluntary = value;
      if (key == "nonvoluntary_ctxt_switches:") switches.involuntary = value;
    }
    threads[std::stoi(task.path().filename().string())] = switches;
  }
  return threads;
}

void printDifference(const std::map<int, Switches>& before, const std::map<int, Switches>& after,
                     int seconds) {
  std::cout << "context switches over " << seconds << " s of idleness\n"
            << std::left << std::setw(8) << "tid" << std::setw(18) << "thread" << std::right
            << std::setw(10) << "voluntary" << std::setw(13) << "involuntary"
            << "\n";
  long sdkVoluntary = 0;
  long sdkInvoluntary = 0;
  for (const auto& [tid, now] : after) {
    auto then = before.find(tid);
    Switches start = then == before.end() ? Switches{} : then->second;
    long voluntary = now.voluntary - start.voluntary;
    long involuntary = now.involuntary - start.involuntary;
    std::cout << std::left << std::setw(8) << tid << std::setw(18)
              << (then == before.end() ? now.name + " (new)" : now.name) << std::right
              << std::setw(10) << voluntary << std::setw(13) << involuntary << "\n";
    if (now.name.rfind("cv.", 0) == 0) {
      sdkVoluntary += voluntary;
      sdkInvoluntary += involuntary;
    }
  }
  std::cout << std::left << std::setw(26) << "SDK threads (cv.*)" << std::right << std::setw(10)
            << sdkVoluntary << std::setw(13) << sdkInvoluntary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) {
    std::cerr << "usage: " << argv[0] << " [SECONDS]\n";
    return 2;
  }

  // The SDK keeps its files in a folder of its own for this run, not in the user's data.
  std::string folder = (std::filesystem::temp_directory_path() / "corvane-idle-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::cerr << "no temporary folder\n";
    return 1;
  }
  setenv("XDG_DATA_HOME", folder.c_str(), 1);

  std::ostringstream requests;  // what the back end received, shown only when something fails
  corvane::tools::PartnerBackEnd backEnd(requests);
  if (!backEnd.running()) {
    std::cerr << "the local back end could not start\n";
    return 1;
  }
  const std::string partnerCode = "DEMO-PARTNER";
  corvane::HostApp::declareBundle("com.corvane.idle-wakeups", "1.0.0");
  corvane::Corvane::initSDK(partnerCode,
                            corvane::tools::makeAppSecret(backEnd.baseUrl(), partnerCode));
  for (const char* name : {"app_opened", "screen_viewed", "item_added"}) {
    corvane::Corvane::logEvent(name, corvane::Dictionary{{"source", "idle-wakeups"}});
  }

  // The batch leaves on the upload timer's first tick, five seconds after the first event; a
  // moment more lets its answer and the device record's upload finish.
  if (!backEnd.waitForRequests("/partner/event/log", 1, 20)) {
    std::cerr << "the events never reached the back end; it received:\n" << requests.str();
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));

  std::map<int, Switches> before = readThreads();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::map<int, Switches> after = readThreads();
  printDifference(before, after, seconds);

  std::filesystem::remove_all(folder);
  return 0;
}

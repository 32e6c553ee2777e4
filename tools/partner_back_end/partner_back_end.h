#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace corvane::tools {

// A small partner back end on 127.0.0.1 for trying the SDK out: it answers every endpoint the SDK
// speaks with a plausible accepted answer, keeps the flags and short links it is given, and writes
// each request it receives to `out` as plain readable lines. It runs from construction to
// destruction, on a free port unless one is given.
class PartnerBackEnd {
 public:
  explicit PartnerBackEnd(std::ostream& out, int port = 0);
  ~PartnerBackEnd();
  PartnerBackEnd(const PartnerBackEnd&) = delete;
  PartnerBackEnd& operator=(const PartnerBackEnd&) = delete;

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // False when the port could not be taken.
  bool running() const { return port_ > 0; }

  // The deep link the deferred-link verification hands out; none by default.
  void setDeferredDeepLink(std::string link);

  // How many requests reached the path so far, and a bounded wait until `count` have.
  size_t requestCount(const std::string& path) const;
  bool waitForRequests(const std::string& path, size_t count, int timeoutSeconds) const;

 private:
  void handle(const httplib::Request& request, httplib::Response& response);
  std::string answer(const std::string& path, const httplib::Request& request);
  void report(const httplib::Request& request);

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::ostream& out_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, size_t> counts_;
  std::vector<std::pair<std::string, std::string>> flags_;  // key, value as JSON text
  std::map<std::string, std::string> shortLinks_;           // short link -> long link
  std::string deferredDeepLink_;
  int sessions_ = 0;
};

}  // namespace corvane::tools

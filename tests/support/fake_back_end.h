#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// How the back end answers one request.
struct ScriptedAnswer {
  int status = 200;
  std::string body;  // sent as application/json; empty: a body of zero bytes
  std::chrono::milliseconds delay{0};
  bool dropConnection = false;  // close the connection without answering
  Fields headers{};             // sent with the answer, e.g. a redirect's Location
};

// The back end closes the connection after reading the request, without answering.
inline ScriptedAnswer droppedConnection() {
  ScriptedAnswer drop;
  drop.dropConnection = true;
  return drop;
}

// One request as the back end received it, and how it was answered.
struct RecordedRequest {
  std::string method;
  std::string path;      // percent-decoded, without the query
  std::string rawQuery;  // as sent, without the "?"
  Fields query;          // the query's items, percent-decoded, in the order sent
  Fields headers;  // the header fields as received, in order, Host and Content-Length included
  std::string body;
  int connection = 0;  // the connection it came on, numbered from 1 in the order accepted
  std::chrono::steady_clock::time_point received;
  // Set once the answer has been given: when, and which.
  std::optional<std::chrono::steady_clock::time_point> answered;
  ScriptedAnswer answer;

  // The value of a header field; names compared in any letter case.
  std::optional<std::string> header(std::string_view name) const;
  // The header fields as the client set them, sorted: without Host and Content-Length, which the
  // protocol's framing adds.
  Fields fieldsAsSet() const;
};

// How the back end treats a connection once it has answered a request on it.
enum class Connections {
  onePerRequest,  // closes it
  keptAlive,      // waits on it for the next request until the client closes it
};

// A back end that keeps connections alive closes one once it has idled `limit`, as servers do.
// On loopback the client sees the close at once; over a real network it sees it only when the
// close arrives, and a request sent meanwhile is lost unread. `inTransit` holds the close back
// that long, leaving unread whatever arrives before it goes.
struct IdleClosing {
  std::chrono::milliseconds limit;
  std::chrono::milliseconds inTransit{0};
};

// The HTTP server under the fake back end. Requests are read through a stream that keeps the raw
// bytes (the library's parser drops header fields with empty values) and that can refuse to
// write, which closes the connection unanswered.
class RecordingServer : public httplib::Server {
 public:
  RecordingServer(Connections connections, std::optional<IdleClosing> idleClosing)
      : connections_(connections), idleClosing_(idleClosing) {}

  // Within a handler: the raw request head ("Name: value" lines after the request line).
  static std::string_view currentHead();
  // Within a handler: the number of the request's connection.
  static int currentConnectionNumber();
  // Within a handler: close the connection without answering.
  static void dropCurrentConnection();

  // Closes the connections still open, kept alive for a next request, and refuses new ones: the
  // server stops only once every connection has ended.
  void closeConnections();

 private:
  bool process_and_close_socket(socket_t socket) override;
  int open(socket_t socket);  // the connection's number; 0 once the server is closing
  void forget(socket_t socket);
  bool awaitNextRequest(socket_t socket);  // false once the connection ends or idles out

  const Connections connections_;
  const std::optional<IdleClosing> idleClosing_;
  std::mutex mutex_;
  std::condition_variable closed_;
  std::set<socket_t> open_;
  int accepted_ = 0;
  bool closing_ = false;
};

// The partner back end for tests: a real HTTP server on 127.0.0.1 at a free port, from
// construction to destruction. It records every request and answers per path as scripted; a path
// with no script gets 404 with zero bytes. Safe to use from any thread.
class FakeBackEnd {
 public:
  explicit FakeBackEnd(Connections connections = Connections::onePerRequest);
  // Keeps connections alive until they idle out.
  explicit FakeBackEnd(IdleClosing idleClosing);
  ~FakeBackEnd();
  FakeBackEnd(const FakeBackEnd&) = delete;
  FakeBackEnd& operator=(const FakeBackEnd&) = delete;

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  // Answers to a path, one per request in turn; the last keeps being given.
  void script(const std::string& path, std::vector<ScriptedAnswer> answers);
  void answer(const std::string& path, int status, std::string body);
  void answerWithDelay(const std::string& path, int status, std::string body,
                       std::chrono::milliseconds delay);
  void answerWithoutBody(const std::string& path);  // 200 with zero bytes
  void dropConnection(const std::string& path);
  void redirect(const std::string& path, int status, const std::string& location);

  // Holds the answers to a path back (requests are still recorded as they arrive) until released.
  void hold(const std::string& path);
  void release(const std::string& path);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  // Waits (a bounded real wait) until `count` requests to the path have arrived.
  bool waitForRequests(const std::string& path, size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  FakeBackEnd(Connections connections, std::optional<IdleClosing> idleClosing);
  void handle(const httplib::Request& request, httplib::Response& response);
  ScriptedAnswer nextAnswer(const std::string& path);  // mutex_ held

  RecordingServer server_;
  int port_ = -1;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
  std::set<std::string> held_;
  std::vector<RecordedRequest> recorded_;
  bool stopping_ = false;
};

}  // namespace corvane::test

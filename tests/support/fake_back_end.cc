/*
 * Runs an httplib server on a thread of its own. It records each request and answers it from a
 * per-path script. RecordingServer takes over the processing of each accepted socket and wraps the
 * socket in a ConnectionStream, which keeps the raw bytes received and can refuse to write. A
 * thread-local pointer lets the handler reach that stream to read the raw head, the connection
 * number, or to drop the connection. handle() records the request under mutex_, takes the next
 * scripted answer, and waits out any hold and delay before responding. Destruction wakes those
 * waits, stops the server, shuts open connections and joins the thread.
 */
#include "support/fake_back_end.h"

#include <arpa/inet.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace corvane::test {
namespace {

// Gives -1 for any character that is not a hex digit, so percentDecoded leaves a malformed escape
// as it stands.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding only: a "+" stays a "+", as in the query of a URL.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // The bounds check keeps a "%" near the end literal. For example, "a%2Fb" gives "a/b", while
    // "%zz" and a trailing "%4" are kept unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

Fields queryItems(std::string_view query) {
  Fields items;
  while (!query.empty()) {
    // When there is no "&", find gives npos and the min clamps it, so the last item takes the
    // rest. For example, "a=1&b" gives ("a","1") and ("b",""), and "a&&b" gives an empty pair
    // between the two.
    size_t end = std::min(query.find('&'), query.size());
    std::string_view item = query.substr(0, end);
    size_t equals = std::min(item.find('='), item.size());
    items.emplace_back(percentDecoded(item.substr(0, equals)),
                       percentDecoded(item.substr(std::min(equals + 1, item.size()))));
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return items;
}

// Leaves ip and port untouched if the address cannot be read.
void addressOf(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? getpeername(socket, raw, &size) : getsockname(socket, raw, &size)) != 0) return;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(address.sin_port);
}

class ConnectionStream final : public httplib::Stream {
 public:
  explicit ConnectionStream(int socket) : socket_(socket) {}

  bool is_readable() const override { return waitFor(POLLIN); }
  // Once dropped, every write fails, and httplib closes the connection without sending an answer.
  bool is_writable() const override { return !dropped && waitFor(POLLOUT); }
  ssize_t read(char* data, size_t size) override {
    if (!is_readable()) return -1;
    ssize_t count = recv(socket_, data, size, 0);
    // Accumulates the raw request bytes that headerFields later parses. process_and_close_socket
    // clears them before each request on the connection.
    if (count > 0) received.append(data, static_cast<size_t>(count));
    return count;
  }
  ssize_t write(const char* data, size_t size) override {
    if (!is_writable()) return -1;
    // MSG_NOSIGNAL makes a peer that has already closed give an error instead of a SIGPIPE that
    // would end the test process.
    return send(socket_, data, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    addressOf(socket_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    addressOf(socket_, false, ip, port);
  }
  socket_t socket() const override { return socket_; }

  std::string received;
  int number = 0;
  bool dropped = false;

 private:
  bool waitFor(short events) const {
    pollfd descriptor{socket_, events, 0};
    // Waits at most 5000 ms; on timeout, read and write return -1.
    return poll(&descriptor, 1, 5000) > 0;
  }

  int socket_;
};

// The handler runs synchronously on the thread that is processing the connection, so the static
// accessors reach that connection's stream through this pointer.
thread_local ConnectionStream* currentConnection = nullptr;

// Cuts the text at the blank line and skips the request line. Each pass strips the preceding CRLF
// and takes one line, skipping lines without a colon. Names are kept as sent, and values are
// trimmed of spaces and tabs. For example, "X-A:  v \r\n" gives ("X-A","v"), and an empty value
// stays "" because npos+1 wraps to 0.
Fields headerFields(std::string_view head) {
  Fields fields;
  head = head.substr(0, head.find("\r\n\r\n"));
  head.remove_prefix(std::min(head.find("\r\n"), head.size()));  // the request line
  constexpr std::string_view blanks = " \t";
  while (!head.empty()) {
    head.remove_prefix(std::min<size_t>(2, head.size()));
    std::string_view line = head.substr(0, head.find("\r\n"));
    head.remove_prefix(line.size());
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    value.remove_prefix(std::min(value.find_first_not_of(blanks), value.size()));
    value = value.substr(0, value.find_last_not_of(blanks) + 1);
    fields.emplace_back(line.substr(0, colon), value);
  }
  return fields;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [fieldName, value] : headers) {
    // Comparing lengths first makes strncasecmp compare whole names. With duplicate names, the
    // first one wins.
    if (fieldName.size() == name.size() &&
        strncasecmp(fieldName.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return std::nullopt;
}

Fields RecordedRequest::fieldsAsSet() const {
  Fields fields = headers;
  std::erase_if(fields, [](const auto& field) {
    return strcasecmp(field.first.c_str(), "Host") == 0 ||
           strcasecmp(field.first.c_str(), "Content-Length") == 0;
  });
  // Sorting by name, then value, makes comparisons ignore the order in which the fields were sent.
  std::sort(fields.begin(), fields.end());
  return fields;
}

std::string_view RecordingServer::currentHead() { return currentConnection->received; }

int RecordingServer::currentConnectionNumber() { return currentConnection->number; }

void RecordingServer::dropCurrentConnection() { currentConnection->dropped = true; }

// closing_ is set under the lock so that open() refuses later connections. shutdown wakes any poll
// or read blocked on a kept connection, and the notify ends an inTransit wait.
void RecordingServer::closeConnections() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  for (socket_t socket : open_) shutdown(socket, SHUT_RDWR);
  closed_.notify_all();
}

int RecordingServer::open(socket_t socket) {
  std::lock_guard lock(mutex_);
  if (closing_) return 0;
  open_.insert(socket);
  // Numbers start at 1, because 0 is reserved to mean the connection was refused.
  return ++accepted_;
}

void RecordingServer::forget(socket_t socket) {
  std::lock_guard lock(mutex_);
  open_.erase(socket);
}

bool RecordingServer::awaitNextRequest(socket_t socket) {
  pollfd nextRequest{socket, POLLIN, 0};
  // The limit is in milliseconds, and -1 waits without bound. On timeout, the close is held back
  // for inTransit unless the server starts closing, and then the connection ends.
  int ready =
      poll(&nextRequest, 1, idleClosing_ ? static_cast<int>(idleClosing_->limit.count()) : -1);
  if (ready == 0) {
    std::unique_lock lock(mutex_);
    closed_.wait_for(lock, idleClosing_->inTransit, [&] { return closing_; });
  }
  return ready > 0;
}

bool RecordingServer::process_and_close_socket(socket_t socket) {
  ConnectionStream stream(socket);
  stream.number = open(socket);
  bool keepAlive = connections_ == Connections::keptAlive;
  bool answered = false;
  // A refused connection is still shut down and closed below.
  if (stream.number != 0) {
    currentConnection = &stream;
    bool closed = false;
    // A kept connection waits until the client closes it, closeConnections() or its idle limit.
    do {
      stream.received.clear();
      // The second argument asks httplib to close after this answer unless connections are kept
      // alive.
      answered = process_request(stream, !keepAlive, closed, nullptr);
    } while (keepAlive && answered && !closed && !stream.dropped && awaitNextRequest(socket));
    currentConnection = nullptr;
    forget(socket);
  }
  shutdown(socket, SHUT_RDWR);
  close(socket);
  return answered;
}

FakeBackEnd::FakeBackEnd(Connections connections) : FakeBackEnd(connections, std::nullopt) {}

FakeBackEnd::FakeBackEnd(IdleClosing idleClosing)
    : FakeBackEnd(Connections::keptAlive, idleClosing) {}

FakeBackEnd::FakeBackEnd(Connections connections, std::optional<IdleClosing> idleClosing)
    : server_(connections, idleClosing) {
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  };
  // The ".*" pattern sends every path of these six methods to handle().
  server_.Get(".*", handler).Post(".*", handler).Put(".*", handler).Patch(".*", handler);
  server_.Delete(".*", handler).Options(".*", handler);
  // Binding before the thread starts makes port_ known as soon as the constructor returns.
  // Connections that arrive earlier wait in the listen backlog.
  port_ = server_.bind_to_any_port("127.0.0.1");  // listening from here on
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // The server ignores a stop that comes before it runs: a back end destroyed at once would wait
  // for ever.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackEnd::~FakeBackEnd() {
  {
    std::lock_guard lock(mutex_);
    // Setting stopping_ first releases handlers waiting on a hold or delay, so server threads can
    // finish before join.
    stopping_ = true;
    changed_.notify_all();
  }
  server_.stop();
  server_.closeConnections();
  thread_.join();
}

void FakeBackEnd::script(const std::string& path, std::vector<ScriptedAnswer> answers) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier script for the path.
  scripts_[path].assign(answers.begin(), answers.end());
}

void FakeBackEnd::answer(const std::string& path, int status, std::string body) {
  script(path, {ScriptedAnswer{status, std::move(body)}});
}

void FakeBackEnd::answerWithDelay(const std::string& path, int status, std::string body,
                                  std::chrono::milliseconds delay) {
  script(path, {ScriptedAnswer{status, std::move(body), delay}});
}

void FakeBackEnd::answerWithoutBody(const std::string& path) { answer(path, 200, ""); }

void FakeBackEnd::dropConnection(const std::string& path) { script(path, {droppedConnection()}); }

void FakeBackEnd::redirect(const std::string& path, int status, const std::string& location) {
  ScriptedAnswer moved{status, ""};
  moved.headers = {{"Location", location}};
  script(path, {moved});
}

void FakeBackEnd::hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  held_.insert(path);
}

void FakeBackEnd::release(const std::string& path) {
  std::lock_guard lock(mutex_);
  held_.erase(path);
  changed_.notify_all();
}

std::vector<RecordedRequest> FakeBackEnd::requests() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

std::vector<RecordedRequest> FakeBackEnd::requestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  // requests() returns a copy, so moving its elements out leaves recorded_ intact.
  for (RecordedRequest& request : requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

bool FakeBackEnd::waitForRequests(const std::string& path, size_t count,
                                  std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // changed_ is notified on every recorded request, so the count is rechecked as each one arrives.
  // The result is false if the timeout passes first.
  return changed_.wait_for(lock, timeout, [&] {
    return static_cast<size_t>(std::count_if(recorded_.begin(), recorded_.end(),
                                             [&](const auto& r) { return r.path == path; })) >=
           count;
  });
}

ScriptedAnswer FakeBackEnd::nextAnswer(const std::string& path) {
  auto found = scripts_.find(path);
  if (found == scripts_.end() || found->second.empty()) return ScriptedAnswer{404, ""};
  ScriptedAnswer answer = found->second.front();
  // The last answer is never popped. For example, the script {500, 200} gives 500 once and then
  // 200 to every later request.
  if (found->second.size() > 1) found->second.pop_front();
  return answer;
}

void FakeBackEnd::handle(const httplib::Request& request, httplib::Response& response) {
  RecordedRequest record;
  record.method = request.method;
  record.path = request.path;
  record.body = request.body;
  record.connection = RecordingServer::currentConnectionNumber();
  record.received = std::chrono::steady_clock::now();
  if (size_t question = request.target.find('?'); question != std::string::npos) {
    record.rawQuery = request.target.substr(question + 1);
    record.query = queryItems(record.rawQuery);
  }
  record.headers = headerFields(RecordingServer::currentHead());

  ScriptedAnswer answer;
  {
    std::unique_lock lock(mutex_);
    // An index rather than a reference is kept because other handlers may grow recorded_ while
    // this one waits unlocked.
    size_t index = recorded_.size();
    recorded_.push_back(std::move(record));
    // The notification goes out before the hold, so waitForRequests sees a held request as
    // arrived.
    changed_.notify_all();
    answer = nextAnswer(request.path);
    changed_.wait(lock, [&] { return stopping_ || held_.count(request.path) == 0; });
    // The delay is cut short only by stopping_.
    changed_.wait_for(lock, answer.delay, [&] { return stopping_; });
    recorded_[index].answered = std::chrono::steady_clock::now();
    recorded_[index].answer = answer;
  }
  // No response is written. The stream then refuses to write, so the client gets the connection
  // closed without an answer.
  if (answer.dropConnection) {
    RecordingServer::dropCurrentConnection();
    return;
  }
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  response.set_content(answer.body, "application/json");
}

}  // namespace corvane::test

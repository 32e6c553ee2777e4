#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/error.h"
#include "platform/dispatch/queue.h"

namespace corvane::platform {

// A request as the SDK builds it. The transport sends exactly these header fields (adding only
// what the protocol's framing needs: Host and Content-Length), the body bytes when there are any,
// and gives up after `timeoutSeconds` (0: never).
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headerFields;  // in the order set
  std::optional<std::string> body;                                // bytes
  double timeoutSeconds = 60;

  // Sets a field, replacing one of the same name in any letter case (header names are
  // case-insensitive); a new name goes last.
  void setHeaderField(std::string name, std::string value);
};

// The answer of one request: the body (zero bytes is a body) and no error, whatever the HTTP
// status; or no body and the transport's error.
using HttpCompletion =
    std::function<void(std::optional<std::string> body, std::optional<Error> error)>;

// The URL session's place: sends built requests concurrently and completes each exactly once, on
// the transport's delegate queue, shared by all requests.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  virtual void send(HttpRequest request, HttpCompletion completion) = 0;
  virtual const dispatch::SerialQueue& delegateQueue() const = 0;
};

}  // namespace corvane::platform

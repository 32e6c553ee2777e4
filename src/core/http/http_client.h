#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "core/http/url_components.h"
#include "corvane/value.h"
#include "platform/dispatch/queue.h"
#include "platform/http/http_transport.h"

namespace corvane::core {

// What a request hands back, exactly once: the answer body (whatever the HTTP status; zero bytes
// is a body) and no error, or no body and the error that kept an answer from arriving.
using HttpCompletion = platform::HttpCompletion;

// The one way the SDK talks to the partner back end. A URL text that begins with "http" is used
// as it is; any other text is a path put right after SessionManager's base URL. Requests are
// built one at a time, in call order, on the client's serial queue, reading the base URL, the
// stored credentials and the stored auth answer as each is built; the auth request is signed and
// every other one carries the stored session token (see request_headers.h). Answers complete on
// the transport's delegate queue; a request that fails before it is sent completes on the
// client's queue. The client never reads the HTTP status, never decodes and never retries.
class HttpClient {
 public:
  static HttpClient& shared();

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the parameters as a pretty-printed JSON object, members in the dictionary's order; no
  // parameters, no body. Returns at once.
  void post(std::string url, std::optional<Dictionary> params, HttpCompletion completion);
  // The same for parameters given by their pretty-printed JSON object text, which `writeBody`
  // writes (or fails to) on the client's queue as the request is built; `parameters` gives them
  // as values for the log, asked only while it is on.
  void post(std::string url, std::function<Result<std::string>()> writeBody,
            std::function<Value()> parameters, HttpCompletion completion);
  // Sends the parameters as the URL's query items, in their order, replacing the URL's own query;
  // without parameters the URL's own query stays. Returns at once.
  void get(std::string url, std::optional<QueryItems> params, HttpCompletion completion);

  // Where requests are built and where a request that fails before it is sent completes.
  const platform::dispatch::SerialQueue& queue() const { return httpQueue_; }

 private:
  HttpClient() = default;

  const platform::dispatch::SerialQueue httpQueue_{"com.quenra.corvane.HttpClientQueue"};
};

}  // namespace corvane::core

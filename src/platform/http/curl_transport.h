#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/scheduler.h"
#include "platform/http/http_transport.h"

namespace corvane::platform {

// What the transport accepts from a server.
struct CurlTransportSettings {
  // An answer is held in memory whole before its completion runs: a longer body completes with
  // an error, so that a broken or hostile server cannot exhaust the host's memory.
  size_t maxAnswerBytes = 16 * 1024 * 1024;
};

// The Linux transport: libcurl's multi interface on one network thread of the SDK's own, started
// with the first request. Completions go to the delegate queue of the given scheduler.
//
// What goes on the wire: the method, the URL (http and https only; TLS certificates and host
// names verified), the header fields as set, and the body bytes. libcurl's own defaults that
// would add meaning are suppressed: no "Accept: */*", no "Expect: 100-continue" for large bodies
// and no form Content-Type for a body without one. A field set with an empty value is sent empty.
// Redirects are followed (at most 16), as the platform's URL session does. The time-out covers
// the whole exchange.
//
// Each request leaves at most once: libcurl would send a request again by itself when a reused
// connection closes before any answer, but the server may have read it and acted on it, so such a
// request completes with the lost-connection error instead. A connection is reused only while it
// has idled under a second, well within the idle limits servers keep.
class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(dispatch::Scheduler& scheduler, CurlTransportSettings settings = {});
  // Stops the network thread; requests still in flight are dropped without completing.
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void send(HttpRequest request, HttpCompletion completion) override;
  const dispatch::SerialQueue& delegateQueue() const override { return delegateQueue_; }

  // What the destructor does, for an owner that must stop the transport before its scheduler.
  void stop();

 private:
  struct Transfer;

  void complete(HttpCompletion completion, std::optional<std::string> body,
                std::optional<Error> error);
  void run();
  void start(std::unique_ptr<Transfer> transfer);
  void finish(CURL* easy, CURLcode result);

  dispatch::Scheduler& scheduler_;
  const CurlTransportSettings settings_;
  const dispatch::SerialQueue delegateQueue_{"corvane.url-session.delegate"};
  CURLM* const multi_;

  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;  // handed to the network thread
  bool stopping_ = false;
  std::thread thread_;

  std::vector<std::unique_ptr<Transfer>> running_;  // network thread only
};

}  // namespace corvane::platform

#include "platform/http/curl_transport.h"

#include <strings.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/crypto/openssl_lifetime.h"
#include "platform/dispatch/sdk_thread.h"
#include "platform/http/url_error.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

// libcurl has no endless wait; this is some 24 days.
constexpr int kWaitWithoutEnd = std::numeric_limits<int>::max();

// Servers close a connection that has idled a few seconds (2 s and 5 s are common limits), and a
// request that leaves on it as the close is on its way is lost: it is not sent again (see
// beforeSending). A pooled connection is reused only while it has idled under a second, half the
// shortest such limit, so the close has that long to arrive first; requests of one burst still
// share a connection. libcurl counts the idle time in whole seconds, truncated, and drops a
// connection idle more than this: 0 keeps only those idle under one second.
constexpr long kMaxIdleWholeSecondsOfAReusedConnection = 0;

// libcurl initialises OpenSSL, and its global state is never cleaned up: the transport's thread may
// still run when the process ends.
CURLM* newMultiHandle() {
  keepOpenSslUntilExit();
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  return initialised == CURLE_OK ? curl_multi_init() : nullptr;
}

// A method or header name: a token of HTTP, so nothing can be smuggled into the request's head.
bool isToken(std::string_view text) {
  constexpr std::string_view separators = "()<>@,;:\\\"/[]?={} \t";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f && separators.find(c) == std::string_view::npos;
  });
}

bool isFieldValue(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::optional<Error> parseUrl(const std::string& text, CURLU* url) {
  CURLUcode parsed = curl_url_set(url, CURLUPART_URL, text.c_str(), 0);
  if (parsed == CURLUE_BAD_SCHEME || parsed == CURLUE_UNSUPPORTED_SCHEME) {
    return url_error::make(url_error::unsupportedUrl);  // a path without a host lands here
  }
  if (parsed != CURLUE_OK) return url_error::make(url_error::badUrl);
  char* scheme = nullptr;
  curl_url_get(url, CURLUPART_SCHEME, &scheme, 0);
  bool web = scheme != nullptr &&
             (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
  curl_free(scheme);
  if (!web) return url_error::make(url_error::unsupportedUrl);
  return std::nullopt;
}

std::optional<Error> checkHead(const HttpRequest& request) {
  bool valid =
      isToken(request.method) &&
      std::all_of(request.headerFields.begin(), request.headerFields.end(), [](const auto& field) {
        return isToken(field.first) && isFieldValue(field.second);
      });
  if (valid) return std::nullopt;
  return Error(url_error::domain, url_error::unknown,
               "The request has a method or header field that cannot be sent.");
}

}  // namespace

// libcurl calls back through C frames: its callbacks below never let an exception out. One that
// must fail a transfer records why and stops it; the completion's error is made once libcurl is
// done.
struct CurlTransport::Transfer {
  HttpRequest request;
  HttpCompletion completion;
  dispatch::Activity activity;
  CURLU* url = curl_url();
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  std::string received;
  size_t maxAnswerBytes = 0;
  std::optional<long> sentAfterRedirects;  // the redirect count when the request last left
  std::optional<url_error::Code> failedWith;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    curl_url_cleanup(url);
  }

  // libcurl's write callback: keeps the answer body, within the bound.
  static size_t receive(char* data, size_t size, size_t count, void* self) noexcept {
    auto& transfer = *static_cast<Transfer*>(self);
    size_t bytes = size * count;
    if (bytes > transfer.maxAnswerBytes - transfer.received.size()) {
      transfer.fail(url_error::dataLengthExceedsMaximum);
      return 0;
    }
    try {
      transfer.received.append(data, bytes);
    } catch (...) {  // out of memory
      transfer.fail(url_error::unknown);
      return 0;
    }
    return bytes;
  }

  // libcurl's pre-request callback, run each time the request is about to leave. When a reused
  // connection closes before any answer, libcurl sends the request again on another connection,
  // taking it that the server closed the idle connection unread; but a server may also read a
  // request, act on it and close without answering, and a request must reach it at most once.
  // A followed redirect is a new request and leaves.
  static int beforeSending(void* self, char*, char*, int, int) noexcept {
    auto& transfer = *static_cast<Transfer*>(self);
    long redirects = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_COUNT, &redirects);
    if (transfer.sentAfterRedirects == redirects) {
      transfer.fail(url_error::networkConnectionLost);
      return CURL_PREREQFUNC_ABORT;
    }
    transfer.sentAfterRedirects = redirects;
    return CURL_PREREQFUNC_OK;
  }

  void fail(url_error::Code reason) noexcept {
    failedWith = reason;
    std::string().swap(received);
  }

  Error error(CURLcode result) const {
    return failedWith ? url_error::make(*failedWith) : url_error::fromCurl(result);
  }

  void addHeader(const std::string& line) { headers = curl_slist_append(headers, line.c_str()); }

  bool hasField(const char* name) const {
    return std::any_of(request.headerFields.begin(), request.headerFields.end(),
                       [&](const auto& field) { return sameName(field.first, name); });
  }

  void configure() {
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(0.0, request.timeoutSeconds) * 1000));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &beforeSending);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, kMaxIdleWholeSecondsOfAReusedConnection);

    if (request.body) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body->size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
      if (request.method != "POST") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      }
    } else if (request.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    } else if (request.method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    for (const auto& [name, value] : request.headerFields) {
      // "Name:" would remove the field; "Name;" sends it with an empty value.
      addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    for (const char* name : {"Accept", "Expect", "Content-Type"}) {
      if (!hasField(name)) addHeader(std::string(name) + ":");  // drops libcurl's default
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  }
};

CurlTransport::CurlTransport(dispatch::Scheduler& scheduler, CurlTransportSettings settings)
    : scheduler_(scheduler), settings_(settings), multi_(newMultiHandle()) {}

CurlTransport::~CurlTransport() {
  stop();
  curl_multi_cleanup(multi_);
}

void CurlTransport::send(HttpRequest request, HttpCompletion completion) {
  auto transfer = std::make_unique<Transfer>();
  std::optional<Error> invalid = checkHead(request);
  if (!invalid) invalid = parseUrl(request.url, transfer->url);
  if (!invalid && (multi_ == nullptr || transfer->easy == nullptr)) {
    invalid = url_error::make(url_error::unknown);
  }
  if (invalid) {
    complete(std::move(completion), std::nullopt, std::move(invalid));
    return;
  }
  transfer->request = std::move(request);
  transfer->completion = std::move(completion);
  transfer->maxAnswerBytes = settings_.maxAnswerBytes;
  transfer->activity = scheduler_.beginActivity();
  transfer->configure();

  std::lock_guard lock(mutex_);
  if (stopping_) return;
  incoming_.push_back(std::move(transfer));
  if (!thread_.joinable()) thread_ = startSdkThread("network", [this] { run(); });
  curl_multi_wakeup(multi_);
}

void CurlTransport::stop() {
  std::thread thread;
  std::vector<std::unique_ptr<Transfer>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    thread = std::move(thread_);
    dropped.swap(incoming_);
  }
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
  if (thread.joinable()) thread.join();
}

void CurlTransport::complete(HttpCompletion completion, std::optional<std::string> body,
                             std::optional<Error> error) {
  scheduler_.post(delegateQueue_, [completion = std::move(completion), body = std::move(body),
                                   error = std::move(error)]() mutable {
    completion(std::move(body), std::move(error));
  });
}

void CurlTransport::run() {
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> added;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      added.swap(incoming_);
    }
    for (std::unique_ptr<Transfer>& transfer : added) {
      curl_multi_add_handle(multi_, transfer->easy);
      running_.push_back(std::move(transfer));
    }
    int active = 0;
    curl_multi_perform(multi_, &active);
    int waiting = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &waiting)) {
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
    // No time-out of our own: libcurl shortens the wait to its own timers while transfers run,
    // and send() and stop() wake it, so an idle transport sleeps until there is work.
    curl_multi_poll(multi_, nullptr, 0, kWaitWithoutEnd, nullptr);
  }
  for (std::unique_ptr<Transfer>& transfer : running_) {
    curl_multi_remove_handle(multi_, transfer->easy);
  }
  running_.clear();
}

void CurlTransport::finish(CURL* easy, CURLcode result) {
  curl_multi_remove_handle(multi_, easy);
  auto found = std::find_if(running_.begin(), running_.end(),
                            [&](const auto& transfer) { return transfer->easy == easy; });
  std::unique_ptr<Transfer> transfer = std::move(*found);
  running_.erase(found);
  if (result == CURLE_OK) {
    complete(std::move(transfer->completion), std::move(transfer->received), std::nullopt);
  } else {
    complete(std::move(transfer->completion), std::nullopt, transfer->error(result));
  }
}  // the transfer's activity ends after its completion is queued

HttpTransport& Platform::httpTransport() {
  // Bound to the real platform's scheduler even when a subclass replaced dispatch().
  static CurlTransport* instance = new CurlTransport(Platform::dispatch());
  return *instance;
}

}  // namespace corvane::platform

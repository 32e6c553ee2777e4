/*
 * Builds each request on the client's serial queue and hands it to the platform transport. The
 * public calls only capture their arguments and queue the work. buildPost and buildGet then
 * resolve the URL, add the body or query, pick signed or authorised headers, and log each step. A
 * failure before sending, such as an unusable URL or a body that cannot be written, completes at
 * once with an error and sends nothing. Header fields and parameters appear in the log only in dev
 * mode, with the token and signature values redacted.
 */
#include "core/http/http_client.h"

#include <functional>
#include <utility>

#include "base/json.h"
#include "core/http/request_headers.h"
#include "core/logging/logger.h"
#include "core/logging/redaction.h"
#include "core/session/session_manager.h"
#include "platform/platform.h"

namespace corvane::core {
namespace {

using request_headers::HeaderFields;

constexpr double kTimeoutSeconds = 60;
constexpr std::string_view kAuthPath = "/partner/auth";

std::string urlTextFor(std::string url) {
  if (url.starts_with("http")) return url;
  return SessionManager::baseUrl() + url;
}

// A request that cannot be built ends here, on the client's queue, before anything is sent.
void failEarly(const HttpCompletion& completion, std::string_view domain, const std::string& url) {
  Logger::log(std::string(domain) + ": " + url);
  completion(std::nullopt,
             Error(std::string(domain), 0,
                   "The operation couldn’t be completed. (" + std::string(domain) + " error 0.)"));
}

platform::HttpRequest newRequest(std::string method, std::string url) {
  platform::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.timeoutSeconds = kTimeoutSeconds;
  return request;
}

// Header fields whose values would let a reader of the log act as the app: the session token,
// and the auth request's signature, which replays the handshake while the back end accepts it.
bool isSecretField(std::string_view name) { return name == "Authorization" || name == "v"; }

// The header fields as the log shows them: no secret in full.
void logHeaders(const HeaderFields& fields) {
  Logger::log("---- HEADERS ----");
  // Outside dev mode only the section heading is logged, never the fields.
  if (!Logger::devMode()) return;
  Dictionary shown;
  for (const auto& [name, value] : fields) {
    // Example: the Authorization and v fields are logged as redactedToken renders them, and every
    // other field in full.
    shown.set(name, isSecretField(name) ? redactedToken(value) : value);
  }
  Logger::log(Value(std::move(shown)));
}

void logHeadersAndSend(platform::HttpRequest request, HttpCompletion completion) {
  logHeaders(request.headerFields);
  platform::current().httpTransport().send(std::move(request), std::move(completion));
}

// `writeBody` is null for a post without a body; `parameters` gives what it writes, asked only
// while the log is on.
void buildPost(const std::string& path, const std::function<Result<std::string>()>& writeBody,
               const std::function<Value()>& parameters, const HttpCompletion& completion) {
  std::string url = urlTextFor(path);
  if (!UrlComponents::isUrlText(url)) {
    failEarly(completion, "Invalid URL", url);
    return;
  }
  platform::HttpRequest request = newRequest("POST", url);
  Logger::log("---- POST URL ----");
  Logger::log(url);
  if (writeBody) {
    Logger::log("---- PARAMS ----");
    // parameters() runs only in dev mode, so building the logged values costs nothing otherwise.
    if (Logger::devMode()) Logger::log(parameters());
    // The body is written after the log line, so the parameters appear even when writing fails. In
    // that case the completion gets the writer's own error.
    Result<std::string> body = writeBody();
    if (!body) {
      Logger::log("Error serializing POST parameters: " + body.error().description());
      completion(std::nullopt, body.error());
      return;
    }
    request.body = std::move(body).value();
  }
  // The header set is chosen by URL suffix. Any URL ending in /partner/auth, whether built from a
  // path or given in full, gets the signed set, and every other URL gets the authorised set.
  request.headerFields =
      url.ends_with(kAuthPath) ? request_headers::signedSet() : request_headers::authorisedSet();
  logHeadersAndSend(std::move(request), completion);
}

void buildGet(const std::string& path, const std::optional<QueryItems>& params,
              const HttpCompletion& completion) {
  std::string url = urlTextFor(path);
  std::optional<UrlComponents> components = UrlComponents::parse(url);
  if (!components) {
    failEarly(completion, "Invalid URL", url);
    return;
  }
  if (params) {
    components->setQueryItems(*params);
    Logger::log("---- PARAMS ----");
    if (Logger::devMode()) {
      Dictionary shown;
      for (const auto& [name, value] : *params) shown.set(name, value);
      Logger::log(Value(std::move(shown)));
    }
  }
  // Turning the components back into text may still fail. That case has its own domain, so the log
  // tells it apart from an unparsable URL.
  std::optional<std::string> finalUrl = components->url();
  if (!finalUrl) {
    failEarly(completion, "Invalid URL Components", url);
    return;
  }
  platform::HttpRequest request = newRequest("GET", *finalUrl);
  request.headerFields = request_headers::authorisedSet();
  Logger::log("---- GET URL ----");
  Logger::log(*finalUrl);
  logHeadersAndSend(std::move(request), completion);
}

}  // namespace

HttpClient& HttpClient::shared() {
  static HttpClient* instance = new HttpClient();  // never destroyed: used until exit
  return *instance;
}

void HttpClient::post(std::string url, std::optional<Dictionary> params,
                      HttpCompletion completion) {
  httpQueue_.async([url = std::move(url), params = std::move(params),
                    completion = std::move(completion)]() mutable {
    // writeBody and the parameters callback both refer to the local parameters. It lives until
    // buildPost returns, and buildPost calls both only within this task.
    std::function<Result<std::string>()> writeBody;
    Value parameters;
    // Without params, writeBody stays empty and buildPost sends no body.
    if (params) {
      parameters = Value(std::move(*params));
      writeBody = [&parameters] { return json::write(parameters, json::Style::kPretty); };
    }
    buildPost(
        url, writeBody, [&parameters] { return parameters; }, completion);
  });
}

void HttpClient::post(std::string url, std::function<Result<std::string>()> writeBody,
                      std::function<Value()> parameters, HttpCompletion completion) {
  httpQueue_.async(
      [url = std::move(url), writeBody = std::move(writeBody), parameters = std::move(parameters),
       completion = std::move(completion)] { buildPost(url, writeBody, parameters, completion); });
}

void HttpClient::get(std::string url, std::optional<QueryItems> params, HttpCompletion completion) {
  httpQueue_.async([url = std::move(url), params = std::move(params),
                    completion = std::move(completion)] { buildGet(url, params, completion); });
}

}  // namespace corvane::core

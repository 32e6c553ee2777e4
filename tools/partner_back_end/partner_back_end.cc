/*
 * Runs the loopback HTTP back end. The constructor routes every GET and POST path to handle, binds
 * the given port or a free one, and listens on its own thread. handle takes one mutex for each
 * request: it logs the request with report, builds the reply with answer, counts the path, then
 * wakes waitForRequests. answer reads and writes the shared session counter, flags, short links
 * and deferred link, all under that mutex, and an empty answer becomes a 404.
 */
#include "partner_back_end/partner_back_end.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

namespace corvane::tools {
namespace {

using json = nlohmann::ordered_json;

// Returned unchanged by every endpoint that only needs to be acknowledged.
constexpr const char* kAccepted = R"({"responseCode":200,"responseText":"OK"})";

json parsed(const std::string& body) {
  // Parsing never throws: a malformed or empty body yields a discarded value, which is not an
  // object, so the later checks treat it as absent.
  return json::parse(body, nullptr, /*allow_exceptions=*/false);
}

std::string text(const json& document, const char* key) {
  auto found = document.find(key);
  // find returns end() for a document that is not an object, so a missing key, a non-string value
  // and a non-object document all give "".
  return found != document.end() && found->is_string() ? found->get<std::string>() : "";
}

// An uploaded event's data comes as a list of {"key", "value"} pairs; shown as one object.
json foldedData(const json& pairs) {
  json folded = json::object();
  if (!pairs.is_array()) return folded;
  for (const json& pair : pairs) {
    // Pairs without a string key are skipped and a missing value becomes null; for a repeated key
    // the last one wins, so [{"key":"a","value":1},{"key":"a","value":2}] folds to {"a":2}.
    if (pair.is_object() && pair.contains("key") && pair["key"].is_string()) {
      folded[pair["key"].get<std::string>()] = pair.value("value", json());
    }
  }
  return folded;
}

}  // namespace

PartnerBackEnd::PartnerBackEnd(std::ostream& out, int port) : out_(out) {
  server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  });
  server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    handle(request, response);
  });
  // port_ is positive only after a successful bind, and running() reads exactly that.
  port_ = port > 0 ? (server_.bind_to_port("127.0.0.1", port) ? port : -1)
                   : server_.bind_to_any_port("127.0.0.1");
  // When binding failed no thread starts, so the destructor finds thread_ unjoinable and skips the
  // join.
  if (port_ <= 0) return;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // The server ignores a stop that comes before it runs.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PartnerBackEnd::~PartnerBackEnd() {
  // The listening thread returns only after stop, so the join must come after it.
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

void PartnerBackEnd::setDeferredDeepLink(std::string link) {
  std::lock_guard lock(mutex_);
  deferredDeepLink_ = std::move(link);
}

size_t PartnerBackEnd::requestCount(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto found = counts_.find(path);
  return found == counts_.end() ? 0 : found->second;
}

bool PartnerBackEnd::waitForRequests(const std::string& path, size_t count,
                                     int timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked again after each notify, and the result is false on timeout; counts
  // only grow, so waiting for 2 also succeeds once 3 have arrived.
  return changed_.wait_for(lock, std::chrono::seconds(timeoutSeconds), [&] {
    auto found = counts_.find(path);
    return found != counts_.end() && found->second >= count;
  });
}

void PartnerBackEnd::handle(const httplib::Request& request, httplib::Response& response) {
  std::string body;
  {
    std::lock_guard lock(mutex_);
    report(request);
    body = answer(request.path, request);
    // The count rises only after answer has changed the state, so a woken waiter already sees that
    // request's flags or links.
    ++counts_[request.path];
  }
  // The notify comes after the lock is released, so woken waiters need not block on it again.
  changed_.notify_all();
  // Unknown paths are still reported and counted before they get the 404.
  if (body.empty()) {
    response.status = 404;
    return;
  }
  response.set_content(body, "application/json");
}

// Called with mutex_ held, so lines of concurrent requests never interleave.
void PartnerBackEnd::report(const httplib::Request& request) {
  std::string target = request.path;
  if (!request.params.empty()) {
    std::string query;
    for (const auto& [name, value] : request.params) {
      // The query is rebuilt from the decoded parameters, so flag_key=x prints as
      // /partner/flag-config/get-flags?flag_key=x.
      query += (query.empty() ? "?" : "&") + name + "=" + value;
    }
    target += query;
  }
  json document = parsed(request.body);
  if (request.path == "/partner/event/log" && document.is_object() &&
      document["events"].is_array()) {
    const json& events = document["events"];
    out_ << "back end: " << request.method << " " << target << "  " << events.size()
         << (events.size() == 1 ? " event" : " events") << "\n";
    for (const json& event : events) {
      out_ << "back end:     " << text(event, "key")
           << (event.value("realtime", false) ? " (realtime) " : " ")
           << foldedData(event.value("data", json())).dump() << "\n";
    }
  } else if (request.body.empty()) {
    out_ << "back end: " << request.method << " " << target << "\n";
  } else {
    out_ << "back end: " << request.method << " " << target << "  "
         << (document.is_discarded() ? request.body : document.dump()) << "\n";
  }
  out_.flush();
}

// The answer to one request, with mutex_ held; empty for a path the SDK never calls.
std::string PartnerBackEnd::answer(const std::string& path, const httplib::Request& request) {
  json body = parsed(request.body);
  if (path == "/public/partner/auth") {
    // Sessions are numbered from 1, so the second auth returns demo-session-2.
    ++sessions_;
    json data = {{"sessionId", "demo-session-" + std::to_string(sessions_)},
                 {"token", "demo-token-" + std::to_string(sessions_) + "-0123456789"},
                 {"sessionExpireTimeInSeconds", 3600},
                 {"deeplinkExpired", 7}};
    return json{{"responseCode", 200}, {"responseText", "OK"}, {"data", data}}.dump();
  }
  if (path == "/partner/online-user/log") {
    return json{{"responseCode", 200}, {"responseText", "OK"}, {"data", {{"second", 30}}}}.dump();
  }
  if (path == "/partner/event/log" || path == "/partner/device-info/update" ||
      path == "/partner/device-info/remove-firebase-token" || path == "/partner/session-deeplink" ||
      path == "/partner/crash/log" || path == "/retail-media/sdk/a/tracking-action") {
    return kAccepted;
  }
  if (path == "/partner/flag-config/create-flag") {
    // Flags are appended, so a key created twice is listed twice by get-flags.
    flags_.emplace_back(text(body, "flag_key"), text(body, "flag_value"));
    return kAccepted;
  }
  if (path == "/partner/flag-config/get-flags" || path == "/partner/flag-config/search-flags") {
    // Without a flag_key query parameter, wanted is empty and every flag is listed.
    std::string wanted = request.get_param_value("flag_key");
    json items = json::array();
    for (const auto& [key, value] : flags_) {
      if (wanted.empty() || key == wanted)
        items.push_back({{"flag_key", key}, {"flag_value", value}});
    }
    json data = {{"items", items}, {"totalRecords", items.size()}};
    return json{{"responseCode", 200}, {"responseText", "OK"}, {"data", data}}.dump();
  }
  if (path == "/partner/deeplink/create" || path == "/partner/deeplink/shorten-link") {
    // shorten-link with a short_link_id uses that id; otherwise the id is l plus the stored count
    // plus one, so with two links stored it becomes l3.
    std::string id =
        path == "/partner/deeplink/shorten-link" && !text(body, "short_link_id").empty()
            ? text(body, "short_link_id")
            : "l" + std::to_string(shortLinks_.size() + 1);
    std::string shortLink = baseUrl() + "/s/" + id;
    // A created link's long form embeds the request body JSON after /open?.
    std::string longLink = path == "/partner/deeplink/shorten-link"
                               ? text(body, "redirect_url")
                               : baseUrl() + "/open?" + (body.is_object() ? body.dump() : "");
    shortLinks_[shortLink] = longLink;
    json data = {
        {"short_link", shortLink}, {"long_link", longLink}, {"qr_link", shortLink + "/qr"}};
    return json{{"responseCode", 200}, {"responseText", "OK"}, {"data", data}}.dump();
  }
  if (path == "/partner/deeplink/get-full-link-from-short-link") {
    std::string shortLink = text(body, "short_link");
    auto found = shortLinks_.find(shortLink);
    json data = json::object();
    // An unknown short link still gets 200 with an empty data object.
    if (found != shortLinks_.end())
      data = {{"longLink", found->second}, {"redirectUrl", shortLink}};
    return json{{"responseCode", 200}, {"responseText", "OK"}, {"data", data}}.dump();
  }
  if (path == "/partner/unified-deeplink/verify") {
    json data = json::object();
    // The deeplink key is left out entirely while no deferred link is set.
    if (!deferredDeepLink_.empty()) data["deeplink"] = deferredDeepLink_;
    return json{{"responseCode", 200}, {"responseText", "OK"}, {"data", data}}.dump();
  }
  if (path == "/retail-media/sdk/a/list") {
    // The ad list is returned bare, without the responseCode wrapper.
    json ad = {{"adData",
                {"<div class=\"ad\"><h1>Spring sale</h1><p>Page 1 of 2</p></div>",
                 "<div class=\"ad\"><h1>Free delivery</h1><p>Page 2 of 2</p></div>"}},
               {"adDataJson", R"({"products":[{"id":"sku-42","name":"Sneakers"}]})"},
               {"size", {{"width", 320}, {"height", 100}}}};
    return ad.dump();
  }
  return "";
}

}  // namespace corvane::tools

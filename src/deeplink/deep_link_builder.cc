/*
 * Sends deep-link requests to the back end and turns each answer into a result or a
 * DeepLinkBuilderError for the caller's completion. All three public requests go through post,
 * which makes every text valid UTF-8 and then checks the answer in order: a body, a decodable
 * envelope, an accepted response code, a decodable deep-link record and non-null data. Failures
 * that carry no back-end code are reported with code "0". Each path calls the completion once, if
 * it is set.
 */
#include "corvane/deep_link_builder.h"

#include <utility>

#include "base/callback.h"
#include "base/text.h"
#include "core/events/key_value_list.h"
#include "core/http/http_client.h"
#include "core/records/response_records.h"

namespace corvane {
namespace {

// Both ends are inclusive, so 200 and 298 pass.
constexpr int64_t kLowestAccepted = 200;
constexpr int64_t kHighestAccepted = 298;  // 299 is refused

// Code "0" marks failures that happened before any back-end code could be read.
DeepLinkBuilderError unusable(std::string message) {
  return DeepLinkBuilderError("0", std::move(message));
}

}  // namespace

// The builder's own parameters are sent as a key-value list under "fields".
void DeepLinkBuilder::createLink(Completion completion) const {
  post("/partner/deeplink/create", Dictionary{{"fields", core::keyValueList(buildParams())}},
       std::move(completion));
}

// The caller's dictionary is sent as it is, apart from the UTF-8 cleaning in post.
void DeepLinkBuilder::createLink(Dictionary params, Completion completion) const {
  post("/partner/deeplink/create", std::move(params), std::move(completion));
}

void DeepLinkBuilder::createShortLink(std::string longLink, std::string name,
                                      std::string shortLinkCode, Completion completion) const {
  // The long link goes under "redirect_url" and the short-link code under "short_link_id".
  post("/partner/deeplink/shorten-link",
       Dictionary{{"name", std::move(name)},
                  {"short_link_id", std::move(shortLinkCode)},
                  {"redirect_url", std::move(longLink)}},
       std::move(completion));
}

// Each parameter set that is present contributes its buildParams(), in the order iOS, Android,
// then corvaneParameters.
Dictionary DeepLinkBuilder::buildParams() const {
  Dictionary params;
  if (iOSParameters) params.merged(iOSParameters->buildParams());
  if (androidParameters) params.merged(androidParameters->buildParams());
  if (corvaneParameters) params.merged(corvaneParameters->buildParams());
  return params;
}

void DeepLinkBuilder::post(std::string path, Dictionary body, Completion completion) {
  // Every link text a host hands the builder reaches the back end through here.
  core::HttpClient::shared().post(
      std::move(path), text::validUtf8Tree(std::move(body)),
      [completion = std::move(completion)](std::optional<std::string> answer,
                                           std::optional<Error> error) {
        if (!answer) {
          // With no body, the error's description is used, or "" when there is no error either.
          callIfSet(completion, std::nullopt, unusable(error ? error->localizedDescription() : ""));
          return;
        }
        Result<core::ResultData> envelope = core::ResultData::decode(*answer);
        if (!envelope) {
          callIfSet(completion, std::nullopt, unusable(envelope.error().localizedDescription()));
          return;
        }
        int64_t code = envelope.value().responseCode;
        // For example, code 404 gives DeepLinkBuilderError("404", responseText), with no result.
        if (code < kLowestAccepted || code > kHighestAccepted) {
          callIfSet(completion, std::nullopt,
                    DeepLinkBuilderError(std::to_string(code), envelope.value().responseText));
          return;
        }
        // The same body is decoded a second time, now as the record that carries the link data.
        Result<core::DeepLinkResultData> decoded = core::DeepLinkResultData::decode(*answer);
        if (!decoded) {
          callIfSet(completion, std::nullopt, unusable(decoded.error().localizedDescription()));
          return;
        }
        // A well-formed answer whose data is null still fails, with code "0".
        if (!decoded.value().data) {
          callIfSet(completion, std::nullopt, unusable("data is null"));
          return;
        }
        const core::DeepLinkData& link = *decoded.value().data;
        callIfSet(completion, DeepLinkBuilderResult(link.short_link, link.long_link, link.qr_link),
                  std::nullopt);
      });
}

}  // namespace corvane

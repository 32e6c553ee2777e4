#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "corvane/deep_link_parameters.h"
#include "corvane/export.h"
#include "corvane/value.h"

namespace corvane {

// A link the back end built.
class CORVANE_EXPORT DeepLinkBuilderResult {
 public:
  std::string shortLink;
  std::string longLink;
  std::string qrLink;

 private:
  friend class DeepLinkBuilder;
  DeepLinkBuilderResult(std::string shortLink, std::string longLink, std::string qrLink)
      : shortLink(std::move(shortLink)), longLink(std::move(longLink)), qrLink(std::move(qrLink)) {}
};

// Why no link was built: code "0" when the request or its answer was unusable, otherwise the
// answer's own response code in decimal, with its text as the message.
class CORVANE_EXPORT DeepLinkBuilderError {
 public:
  DeepLinkBuilderError(std::string code, std::string message)
      : code(std::move(code)), message(std::move(message)) {}

  std::string code;
  std::string message;
};

// Has the back end build a link or a short link. The parameter objects are shared, not copied:
// they are read when a request operation is called. Each operation returns at once; its
// completion runs once, with exactly one of a result and an error, on the thread where the
// answer arrives (the transport's delegate queue, or the HTTP client's queue for a request that
// could not be sent, such as one whose body has no JSON form). An empty completion is not called;
// the request is sent all the same.
class CORVANE_EXPORT DeepLinkBuilder {
 public:
  using Completion = std::function<void(std::optional<DeepLinkBuilderResult> result,
                                        std::optional<DeepLinkBuilderError> error)>;

  DeepLinkBuilder() = default;

  // Posts {"fields": the merged parameters as a list of {"key", "value"}}: the iOS keys, then the
  // Android keys, then the campaign fields and custom parameters, a later set winning on an equal
  // key. Without any parameter object the list is empty.
  void createLink(Completion completion) const;
  // Posts the dictionary as the body, unchanged; the parameter objects are not read.
  void createLink(Dictionary params, Completion completion) const;
  // Posts {"name", "short_link_id", "redirect_url": longLink}, empty texts included.
  void createShortLink(std::string longLink, std::string name, std::string shortLinkCode,
                       Completion completion) const;

  std::shared_ptr<DeepLinkIOSParameters> iOSParameters;
  std::shared_ptr<DeepLinkAndroidParameters> androidParameters;
  std::shared_ptr<DeepLinkCorvaneParameters> corvaneParameters;

 private:
  Dictionary buildParams() const;
  static void post(std::string path, Dictionary body, Completion completion);
};

}  // namespace corvane

#pragma once

#include <curl/curl.h>

#include "corvane/error.h"

namespace corvane::platform::url_error {

// The platform's URL-loading error domain and the codes the SDK can meet.
inline constexpr const char* domain = "NSURLErrorDomain";
enum Code : int {
  unknown = -1,
  badUrl = -1000,
  timedOut = -1001,
  unsupportedUrl = -1002,
  cannotFindHost = -1003,
  cannotConnectToHost = -1004,
  networkConnectionLost = -1005,
  httpTooManyRedirects = -1007,
  badServerResponse = -1011,
  dataLengthExceedsMaximum = -1103,
  secureConnectionFailed = -1200,
  serverCertificateUntrusted = -1202,
};

// The error with the platform's localized description for the code.
Error make(Code code);
// The error a libcurl transfer failure stands for.
Error fromCurl(CURLcode code);

}  // namespace corvane::platform::url_error

/*
 * Turns libcurl transfer failures into errors of the platform's URL-loading domain: codeFor folds
 * each CURLcode into one of the domain's codes, descriptionOf gives that code's text, and make
 * pairs the two. A CURLcode not listed maps to unknown, which carries the generic text.
 */
#include "platform/http/url_error.h"

namespace corvane::platform::url_error {
namespace {

const char* descriptionOf(Code code) {
  switch (code) {
    case badUrl:
      return "bad URL";
    case timedOut:
      return "The request timed out.";
    case unsupportedUrl:
      return "unsupported URL";
    case cannotFindHost:
      return "A server with the specified hostname could not be found.";
    case cannotConnectToHost:
      return "Could not connect to the server.";
    case networkConnectionLost:
      return "The network connection was lost.";
    case httpTooManyRedirects:
      return "too many HTTP redirects";
    case badServerResponse:
      return "The server returned a bad response.";
    case dataLengthExceedsMaximum:
      return "resource exceeds maximum size";
    case secureConnectionFailed:
      return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case serverCertificateUntrusted:
      return "The certificate for this server is invalid.";
    case unknown:
      break;
  }
  // Reached for unknown and for any value outside the enumeration, which all share the generic
  // text.
  return "An unknown error occurred.";
}

// Several libcurl failures share one code: resolving the host or the proxy both give
// cannotFindHost, and a send or receive failure, an empty reply or a cut-short body all give
// networkConnectionLost.
Code codeFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return timedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return unsupportedUrl;
    case CURLE_URL_MALFORMAT:
      return badUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return cannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return cannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return networkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
      return httpTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return badServerResponse;
    // This is the only libcurl result reported as an untrusted certificate; the other TLS failures
    // listed below all become secureConnectionFailed.
    case CURLE_PEER_FAILED_VERIFICATION:
      return serverCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return secureConnectionFailed;
    default:
      return unknown;
  }
}

}  // namespace

Error make(Code code) { return Error(domain, code, descriptionOf(code)); }

Error fromCurl(CURLcode code) { return make(codeFor(code)); }

}  // namespace corvane::platform::url_error

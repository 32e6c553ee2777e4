/*
 * Tests the libcurl transport against a local fake back end. Each test builds requests with
 * request or post and sends them through the fake platform's transport or a bounded CurlTransport
 * of its own. It then checks the Outcome the completion recorded against the requests the back end
 * received. The send helpers run the fake time until idle, so an Outcome is final when they
 * return. Tests that need requests to overlap call the transport directly and wait with latches,
 * atomics or the back end's waitForRequests instead.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <latch>
#include <optional>
#include <string>
#include <thread>

#include "platform/http/curl_transport.h"
#include "platform/http/http_transport.h"
#include "platform/http/url_error.h"
#include "platform/platform.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/temp_directory.h"

namespace corvane::platform {
namespace {

using test::Connections;
using test::FakeBackEnd;
using test::FakePlatform;
using test::Fields;

// Sets only method, url and body; every other field keeps HttpRequest's default until a test
// changes it, as with headerFields or timeoutSeconds.
HttpRequest request(std::string method, std::string url,
                    std::optional<std::string> body = std::nullopt) {
  HttpRequest built;
  built.method = std::move(method);
  built.url = std::move(url);
  built.body = std::move(body);
  return built;
}

// completions counts calls, so a test can require exactly one. onDelegateQueue starts true and can
// only turn false, so a single call off the delegate queue is enough to fail the check.
struct Outcome {
  std::optional<std::string> body;
  std::optional<Error> error;
  int completions = 0;
  bool onDelegateQueue = true;
};

class CurlTransportTest : public ::testing::Test {
 protected:
  // Sends the request and runs until its completion has run.
  Outcome send(HttpRequest sent) { return send(fake_.httpTransport(), std::move(sent)); }

  // EXPECT_TRUE on runUntilIdle fails the test when the fake time cannot reach idle, which would
  // leave the outcome unfinished.
  Outcome send(HttpTransport& transport, HttpRequest sent) {
    Outcome outcome;
    transport.send(std::move(sent), recordInto(outcome, transport));
    EXPECT_TRUE(fake_.time.runUntilIdle());
    return outcome;
  }

  // A completion that records what it is given in `outcome`.
  static HttpCompletion recordInto(Outcome& outcome, const HttpTransport& transport) {
    // The lambda keeps references to outcome and to the transport's delegate queue, so both must
    // outlive every call of the completion.
    return [&outcome, &delegate = transport.delegateQueue()](std::optional<std::string> body,
                                                             std::optional<Error> error) {
      outcome.body = std::move(body);
      outcome.error = std::move(error);
      ++outcome.completions;
      // isCurrent is asked inside the completion, so it reports the queue the completion actually
      // ran on.
      outcome.onDelegateQueue = outcome.onDelegateQueue && delegate.isCurrent();
    };
  }

  // The path is appended to the fixture's backEnd_ URL; tests that create a FakeBackEnd of their
  // own call request with that back end's baseUrl instead.
  HttpRequest post(const std::string& path, std::optional<std::string> body = std::nullopt) {
    return request("POST", backEnd_.baseUrl() + path, std::move(body));
  }

  FakePlatform fake_;
  FakeBackEnd backEnd_;
};

// The fields the protocol's framing adds; everything else must be exactly what was set.
Fields withoutFraming(Fields headers) {
  // Host and Content-Length come from the protocol's framing, not from the request. Sorting
  // removes order from the comparison, so the four fields set in the first test match whatever
  // order the back end records them in.
  std::erase_if(headers, [](const auto& field) {
    return field.first == "Host" || field.first == "Content-Length";
  });
  std::sort(headers.begin(), headers.end());
  return headers;
}

TEST_F(CurlTransportTest, SendsTheFieldsAsSetAndTheBodyBytesAndCompletesOnTheDelegateQueue) {
  backEnd_.answer("/partner/event/log", 200, R"({"responseCode":200})");
  // The explicit length of 11 keeps the embedded NUL and the bytes after it; building from the
  // literal alone would stop at the NUL.
  HttpRequest sent = post("/partner/event/log", std::string("{\"a\":\0\"\xff\"}", 11));
  // The empty Authorization value must still arrive as a field, and t must arrive as set.
  sent.headerFields = {{"Content-Type", "application/json"},
                       {"Platform", "iOS"},
                       {"Authorization", ""},
                       {"t", "1700000000"}};

  Outcome outcome = send(sent);
  EXPECT_EQ(outcome.body, R"({"responseCode":200})");
  EXPECT_FALSE(outcome.error.has_value());
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_TRUE(outcome.onDelegateQueue);

  ASSERT_EQ(backEnd_.requests().size(), 1u);
  test::RecordedRequest received = backEnd_.requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.path, "/partner/event/log");
  EXPECT_EQ(received.body, *sent.body);
  EXPECT_EQ(withoutFraming(received.headers), withoutFraming(sent.headerFields));
}

TEST_F(CurlTransportTest, ALargeBodyWithoutFieldsGoesWithoutAnyFieldAdded) {
  backEnd_.answer("/upload", 200, "{}");
  // 2 << 20 is 2,097,152 bytes.
  std::string body(2 << 20, 'x');
  Outcome outcome = send(post("/upload", body));
  EXPECT_EQ(outcome.body, "{}");
  ASSERT_EQ(backEnd_.requests().size(), 1u);
  EXPECT_EQ(backEnd_.requests()[0].body.size(), body.size());
  EXPECT_EQ(withoutFraming(backEnd_.requests()[0].headers), Fields{});  // no Expect, Accept,
}  // or form Content-Type

TEST_F(CurlTransportTest, GetKeepsTheQueryAsWritten) {
  backEnd_.answer("/partner/flag-config/search-flags", 200, "{}");
  // The back end decodes the query, so %20 arrives as a space in flag_key, and the three pairs are
  // compared in the order written.
  send(request("GET", backEnd_.baseUrl() +
                          "/partner/flag-config/search-flags?flag_key=a%20b&limit=10&offset=0"));
  ASSERT_EQ(backEnd_.requests().size(), 1u);
  EXPECT_EQ(backEnd_.requests()[0].method, "GET");
  EXPECT_EQ(backEnd_.requests()[0].query,
            (Fields{{"flag_key", "a b"}, {"limit", "10"}, {"offset", "0"}}));
  EXPECT_EQ(backEnd_.requests()[0].body, "");
}

TEST_F(CurlTransportTest, AnyStatusWithABodyIsABodyWithoutErrorAndZeroBytesIsABody) {
  // The back end answers the two requests to /partner/auth in turn: first a 500 with a body, then
  // a 401 with an empty body.
  backEnd_.script("/partner/auth", {{500, R"({"responseCode":500})"}, {401, ""}});
  backEnd_.answerWithoutBody("/partner/online-user/log");

  Outcome serverError = send(post("/partner/auth", "{}"));
  EXPECT_EQ(serverError.body, R"({"responseCode":500})");
  EXPECT_FALSE(serverError.error.has_value());

  Outcome unauthorised = send(post("/partner/auth", "{}"));
  EXPECT_EQ(unauthorised.body, "");
  EXPECT_FALSE(unauthorised.error.has_value());

  // No body is given, so the back end records an empty one; an empty answer comes back as ""
  // rather than as no body.
  Outcome empty = send(post("/partner/online-user/log"));
  EXPECT_EQ(empty.body, "");
  EXPECT_FALSE(empty.error.has_value());
  std::vector<test::RecordedRequest> received = backEnd_.requestsTo("/partner/online-user/log");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, "");
}

// Binds port 0 on loopback so the kernel picks a free port, reads that port back with getsockname,
// and closes the socket without listening. A connection to that port should then be refused.
int closedPort() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  close(listener);
  return ntohs(address.sin_port);
}

TEST_F(CurlTransportTest, FailuresGiveThePlatformErrorAndNoBodyExactlyOnce) {
  backEnd_.dropConnection("/dropped");
  backEnd_.hold("/slow");  // answered only when the back end stops, long after the time-out
  HttpRequest slow = post("/slow", "{}");
  // The 0.2 s time-out expires while /slow is still held.
  slow.timeoutSeconds = 0.2;
  HttpRequest smuggling = post("/partner/auth", "{}");
  // The CR LF inside the value must make the transport refuse the request before anything is sent.
  smuggling.headerFields = {{"Authorization", "token\r\nX-Injected: 1"}};

  struct Case {
    const char* name;
    HttpRequest sent;
    url_error::Code code;
  };
  std::vector<Case> cases = {
      {"closed port", request("POST", "http://127.0.0.1:" + std::to_string(closedPort()) + "/"),
       url_error::cannotConnectToHost},
      {"dropped connection", post("/dropped", "{}"), url_error::networkConnectionLost},
      {"time-out", slow, url_error::timedOut},
      {"path without a base URL", request("POST", "/public/partner/auth"),
       url_error::unsupportedUrl},
      {"other scheme", request("GET", "file:///etc/passwd"), url_error::unsupportedUrl},
      {"line break in a field", smuggling, url_error::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = send(c.sent);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_TRUE(outcome.onDelegateQueue);
    EXPECT_FALSE(outcome.body.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain(), "NSURLErrorDomain");
    EXPECT_EQ(outcome.error->code(), c.code);
    EXPECT_FALSE(outcome.error->localizedDescription().empty());
  }
  // Exactly one arrival at /dropped shows that no second send of that request reached the server.
  EXPECT_EQ(backEnd_.requestsTo("/dropped").size(), 1u);
  EXPECT_TRUE(backEnd_.requestsTo("/partner/auth").empty());  // refused before sending
}

TEST_F(CurlTransportTest, ARequestHeldByTheServerDoesNotHoldUpAnother) {
  backEnd_.hold("/held");
  backEnd_.answer("/held", 200, "late");
  backEnd_.answer("/quick", 200, "early");
  std::atomic<bool> heldAnswered = false;
  std::latch quickAnswered(1);
  // The held request goes first, and the test waits until it reaches the back end, so the quick
  // request leaves while the held one is still open.
  fake_.httpTransport().send(post("/held"), [&](auto, auto) { heldAnswered = true; });
  ASSERT_TRUE(backEnd_.waitForRequests("/held", 1));
  fake_.httpTransport().send(post("/quick"), [&](std::optional<std::string> body, auto) {
    EXPECT_EQ(body, "early");
    quickAnswered.count_down();
  });
  // The latch waits for the real completion without running the fake time; heldAnswered still
  // being false shows the quick answer did not wait for the held one.
  quickAnswered.wait();
  EXPECT_FALSE(heldAnswered);
  // Releasing the hold lets the held answer through; runUntilIdle then delivers its completion.
  backEnd_.release("/held");
  ASSERT_TRUE(fake_.time.runUntilIdle());
  EXPECT_TRUE(heldAnswered);
}

// libcurl sends a request again by itself when a reused connection closes before any answer,
// once for each idle connection it holds and then on a new one.
TEST_F(CurlTransportTest, ARequestTheServerReadsAndDropsLeavesOnceOnAFreshOrAReusedConnection) {
  struct Case {
    const char* name;
    const char* method;
    std::optional<std::string> body;
    int idleConnections;  // left open by requests answered beforehand
    std::string path;     // the path sent, which ends at "/dropped"
  };
  const std::string json = R"({"flag_key":"a"})";
  std::vector<Case> cases = {
      {"GET, fresh connection", "GET", std::nullopt, 0, "/dropped"},
      {"POST, fresh connection", "POST", json, 0, "/dropped"},
      {"GET, reused connection", "GET", std::nullopt, 1, "/dropped"},
      {"POST, reused connection", "POST", json, 1, "/dropped"},
      {"POST, four idle connections", "POST", json, 4, "/dropped"},
      {"redirected onto the same connection", "GET", std::nullopt, 0, "/moved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh keep-alive back end for each case, so its connection numbers start again at 1.
    FakeBackEnd backEnd(Connections::keptAlive);
    backEnd.answer("/answered", 200, "{}");
    backEnd.redirect("/moved", 302, "/dropped");
    backEnd.dropConnection("/dropped");
    backEnd.hold("/answered");  // until all have arrived, each on a connection of its own
    int answered = 0;
    // Every /answered request is held until all have arrived, so each one needs a connection of
    // its own. After the release, idleConnections connections stay open and idle.
    for (int i = 0; i < c.idleConnections; ++i) {
      fake_.httpTransport().send(
          request(c.method, backEnd.baseUrl() + "/answered", c.body),
          [&](std::optional<std::string> body, auto) { answered += body == "{}" ? 1 : 0; });
    }
    ASSERT_TRUE(backEnd.waitForRequests("/answered", c.idleConnections));
    backEnd.release("/answered");
    ASSERT_TRUE(fake_.time.runUntilIdle());
    EXPECT_EQ(answered, c.idleConnections);

    // For /moved, the 302 sends the client on to /dropped over the connection it already holds.
    Outcome outcome = send(request(c.method, backEnd.baseUrl() + c.path, c.body));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.body.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code(), url_error::networkConnectionLost);
    std::vector<test::RecordedRequest> received = backEnd.requests();
    EXPECT_EQ(backEnd.requestsTo("/dropped").size(), 1u);
    EXPECT_EQ(received.back().path, "/dropped");
    EXPECT_EQ(received.back().method, c.method);
    EXPECT_EQ(received.back().body, c.body.value_or(""));
    // Connections are numbered from 1. With 4 idle connections, any number up to 4 is allowed;
    // with none, only 1. A higher number means a new connection was opened.
    EXPECT_LE(received.back().connection, std::max(1, c.idleConnections));  // no new one
  }
}

TEST_F(CurlTransportTest, ConnectionsAreReusedAndARedirectIsFollowedOnce) {
  FakeBackEnd backEnd(Connections::keptAlive);
  backEnd.answer("/partner/flag-config/get-flags", 200, R"({"data":{}})");
  backEnd.redirect("/moved", 301, "/partner/flag-config/get-flags");

  EXPECT_EQ(send(request("GET", backEnd.baseUrl() + "/partner/flag-config/get-flags")).body,
            R"({"data":{}})");
  // The 301 from /moved is followed to get-flags, so three requests arrive in all (get-flags,
  // /moved, get-flags again), each on connection 1.
  EXPECT_EQ(send(request("GET", backEnd.baseUrl() + "/moved")).body, R"({"data":{}})");
  std::vector<test::RecordedRequest> received = backEnd.requests();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].path, "/moved");
  for (const test::RecordedRequest& each : received) EXPECT_EQ(each.connection, 1);
}

// Servers close a connection that has idled a few seconds, and a request that leaves on it as the
// close is on its way is lost unread. The back end here closes connections idle 2 s, the close
// reaching the client half a second later, as it may over a slow mobile network. Each case pauses
// between two requests on a back end of its own, the cases side by side. Every pause keeps 0.5 s
// from the reuse bound and 0.2 s from the limit and its close, for a loaded machine.
TEST_F(CurlTransportTest, AConnectionIsReusedOnlyWhileItHasIdledWellUnderTheServersIdleLimit) {
  using std::chrono::milliseconds;
  struct Case {
    milliseconds pause;
    int connection;  // the second request's: 1 when the first one's is reused
  };
  // With a 2 s limit and its close reaching the client 0.5 s later, a 2200 ms pause falls 0.2 s
  // past the limit and 0.3 s before the close arrives.
  const std::vector<Case> cases = {
      {milliseconds(0), 1},     // a burst
      {milliseconds(300), 1},   // well under the reuse bound
      {milliseconds(1500), 2},  // past the bound, under the server's limit
      {milliseconds(2200), 2},  // past the limit, its close still on the way
  };
  std::vector<std::unique_ptr<FakeBackEnd>> backEnds;
  std::vector<std::chrono::steady_clock::time_point> firstAnswered;
  for (size_t i = 0; i < cases.size(); ++i) {
    backEnds.push_back(std::make_unique<FakeBackEnd>(
        test::IdleClosing{std::chrono::seconds(2), milliseconds(500)}));
    backEnds[i]->answer("/partner/event/log", 200, "{}");
    EXPECT_EQ(send(request("POST", backEnds[i]->baseUrl() + "/partner/event/log", "{}")).body,
              "{}");
    // The time is taken after the first answer, so each pause counts from the moment its
    // connection went idle.
    firstAnswered.push_back(std::chrono::steady_clock::now());
  }
  std::vector<Outcome> outcomes(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {  // in the order they fall due
    // Each case sleeps until its own deadline, so the pauses overlap and the whole loop takes
    // about 2.2 s, not the sum of the pauses.
    std::this_thread::sleep_until(firstAnswered[i] + cases[i].pause);
    fake_.httpTransport().send(request("POST", backEnds[i]->baseUrl() + "/partner/event/log", "{}"),
                               recordInto(outcomes[i], fake_.httpTransport()));
  }
  // The four second requests are all in flight together; this runs them to completion.
  ASSERT_TRUE(fake_.time.runUntilIdle());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].pause.count());
    EXPECT_EQ(outcomes[i].completions, 1);
    EXPECT_EQ(outcomes[i].body, "{}");
    EXPECT_FALSE(outcomes[i].error.has_value());
    std::vector<test::RecordedRequest> received = backEnds[i]->requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].connection, cases[i].connection);
  }
}

TEST_F(CurlTransportTest, AnAnswerLongerThanTheBoundCompletesWithAnErrorAndNoBody) {
  constexpr size_t bound = 64 * 1024;
  // A transport of its own, built on the fake's scheduler, whose answers are limited to 65,536
  // bytes.
  CurlTransport bounded(fake_.time.scheduler(), {.maxAnswerBytes = bound});
  // The sizes are 65,535, 65,536, 65,537 and 4,194,304 bytes; exactly the bound is still accepted,
  // and one byte more is refused.
  for (size_t size : {bound - 1, bound, bound + 1, 64 * bound}) {
    SCOPED_TRACE(size);
    backEnd_.answer("/partner/flag-config/get-flags", 200, std::string(size, 'x'));
    Outcome outcome =
        send(bounded, request("GET", backEnd_.baseUrl() + "/partner/flag-config/get-flags"));
    EXPECT_EQ(outcome.completions, 1);
    if (size <= bound) {
      EXPECT_EQ(outcome.body, std::string(size, 'x'));
      EXPECT_FALSE(outcome.error.has_value());
      continue;
    }
    EXPECT_FALSE(outcome.body.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain(), "NSURLErrorDomain");
    EXPECT_EQ(outcome.error->code(), url_error::dataLengthExceedsMaximum);
    EXPECT_EQ(outcome.error->localizedDescription(), "resource exceeds maximum size");
  }
}

// Writes a key and a self-signed certificate for 127.0.0.1 in PEM form.
void writeSelfSignedCertificate(const std::string& keyPath, const std::string& certificatePath) {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  // The certificate is issued by itself: the issuer name is set to its own subject and it is
  // signed with its own key. It is valid from now for 3600 seconds.
  X509* certificate = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  X509_sign(certificate, key, EVP_sha256());
  FILE* keyFile = std::fopen(keyPath.c_str(), "w");
  PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(keyFile);
  FILE* certificateFile = std::fopen(certificatePath.c_str(), "w");
  PEM_write_X509(certificateFile, certificate);
  std::fclose(certificateFile);
  X509_free(certificate);
  EVP_PKEY_free(key);
}

TEST_F(CurlTransportTest, AServerWhoseCertificateIsNotTrustedIsRefused) {
  test::TempDirectory directory;
  std::string key = (directory.path() / "key.pem").string();
  std::string certificate = (directory.path() / "certificate.pem").string();
  writeSelfSignedCertificate(key, certificate);
  httplib::SSLServer server(certificate.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  bool reached = false;
  server.Post(".*", [&](const httplib::Request&, httplib::Response& response) {
    reached = true;
    response.set_content("{}", "application/json");
  });
  // Binds a free port on loopback; listening runs on a thread of its own, so the send below can
  // reach it.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });

  // send returns only after the completion has run, so the server can be stopped and joined right
  // after it.
  Outcome outcome = send(request("POST", "https://127.0.0.1:" + std::to_string(port) + "/", "{}"));
  server.stop();
  listener.join();
  EXPECT_FALSE(outcome.body.has_value());
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->code(), url_error::serverCertificateUntrusted);
  // reached stays false when the handler never ran, which means no request reached the server.
  EXPECT_FALSE(reached);
}

}  // namespace
}  // namespace corvane::platform

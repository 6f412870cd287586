#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "base/json.h"
#include "base/runtime.h"
#include "platform/http/testing/local_service.h"

namespace nubrel::platform::http {
namespace {

using nubrel::platform::http::testing::LocalService;

class HttpClientTest : public LocalService {};

TEST_F(HttpClientTest, TrustsTheTestCaAndChecksTheHostName) {
  HttpRequest request;
  request.method = "GET";
  request.url = api_url_ + "/api/v1/version";
  auto answer = run(client_.send(request));
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->status, 401u) << "the service itself answered, over verified TLS";
  ASSERT_TRUE(answer->body);
  EXPECT_EQ(parse_json_text(*answer->body)->value("code", ""), "session_required");

  // The same server under a name its certificate does not carry.
  request.url = "https://127.1:" + api_port() + "/api/v1/version";
  EXPECT_EQ(run(client_.send(request)).error(), "api_unavailable");
  // TLS to a server that speaks plain HTTP.
  request.url = "https://" + control_url_.substr(std::string("http://").size()) + "/control/health";
  EXPECT_EQ(run(client_.send(request)).error(), "api_unavailable");
}

TEST_F(HttpClientTest, RedirectsAreReturnedNotFollowed) {
  fault({{"path", "/api/v1/moved"}, {"status", 302}, {"headers", {{"Location", api_url_ + "/api/v1/version"}}}});
  HttpRequest request;
  request.method = "GET";
  request.url = api_url_ + "/api/v1/moved";
  auto answer = run(client_.send(request));
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->status, 302u);
  EXPECT_TRUE(requests_to("/api/v1/version").empty());
}

TEST_F(HttpClientTest, OneDeadlineCoversTheWholeExchange) {
  HttpClient quick(std::chrono::seconds(3));
  HttpRequest request;
  request.method = "GET";
  request.url = api_url_ + "/api/v1/slow";

  fault({{"path", "/api/v1/slow"}, {"mode", "hang_before_headers"}, {"hang_ms", 60000}, {"times", 1}});
  EXPECT_EQ(run(quick.send(request)).error(), "api_unavailable");

  fault({{"path", "/api/v1/slow"}, {"status", 200}, {"body", {{"a", 1}}}, {"mode", "hang_mid_body"},
         {"hang_ms", 60000}, {"times", 1}});
  auto cut = run(quick.send(request));
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut->status, 200u);
  EXPECT_FALSE(cut->body) << "a body cut off by the deadline is not a body";
}

TEST_F(HttpClientTest, UnwantedBodiesAreNotReadAndUnsafeHeadersNotSent) {
  fault({{"path", "/api/v1/refused"}, {"status", 401}, {"body", {{"code", "session_expired"}}}});
  HttpRequest request;
  request.method = "POST";
  request.url = api_url_ + "/api/v1/refused";
  request.body = "{}";
  auto refused = run(client_.send(request, [](unsigned status) { return status != 401; }));
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(refused->status, 401u);
  EXPECT_FALSE(refused->body);
  const Json sent = requests_to("/api/v1/refused");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["headers"].value("Content-Type", ""), "application/json");

  request.headers.emplace_back("Authorization", "Bearer a\r\nX-Injected: 1");
  EXPECT_EQ(run(client_.send(request)).error(), "api_unavailable");
  EXPECT_EQ(requests_to("/api/v1/refused").size(), 1u);
}

}  // namespace
}  // namespace nubrel::platform::http

#include "platform/http/http_target.h"

#include <gtest/gtest.h>

#include <vector>

namespace nubrel::platform::http {
namespace {

TEST(HttpTarget, SplitsAbsoluteUrlsAndRefusesTheRest) {
  struct Case {
    const char* url;
    bool ok;
    bool tls = true;
    const char* host = "";
    const char* port = "";
    const char* host_header = "";
    const char* resource = "";
  };
  const std::vector<Case> cases = {
      {"https://127.0.0.1:8443/api/v1/me?x=1", true, true, "127.0.0.1", "8443", "127.0.0.1:8443",
       "/api/v1/me?x=1"},
      {"https://service.example", true, true, "service.example", "443", "service.example", "/"},
      {"http://localhost:8444/control/health", true, false, "localhost", "8444", "localhost:8444",
       "/control/health"},
      {"https://[::1]:8443/a", true, true, "::1", "8443", "[::1]:8443", "/a"},
      {"https://user:secret@service.example/", false},
      {"ftp://service.example/", false},
      {"/api/v1/me", false},
      {"https:///nohost", false},
      {"https://service.example:/", false},
      {"https://exa mple/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto target = parse_http_target(c.url);
    ASSERT_EQ(target.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(target.error(), "api_unavailable");
      continue;
    }
    EXPECT_EQ(target->tls, c.tls);
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->port, c.port);
    EXPECT_EQ(target->host_header, c.host_header);
    EXPECT_EQ(target->resource, c.resource);
  }
}

}  // namespace
}  // namespace nubrel::platform::http

#include "service/api_request.h"
#include "service/login.h"

#include <gtest/gtest.h>

#include <vector>

namespace nubrel::service {
namespace {

TEST(ApiPath, OnlyPathsTheRequestLineCarriesAsTheyAre) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/api/v1/", true},
      {"/api/v1/me", true},
      {"/api/v1/me/networks?organization_id=5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01", true},
      {"/api/v1/open-nubrel/abc_DEF-123", true},
      {"/api/v1/a%20b", true},
      {"/api/v1", false},
      {"/api/v2/me", false},
      {"api/v1/me", false},
      {"/API/v1/me", false},
      {"/api/v1/a/../b", false},
      {"/api/v1/me?x=..", false},
      {"/api/v1/%2e%2e/admin", false},
      {"/api/v1/%2E/x", false},
      {"/api/v1/a b", false},
      {"/api/v1/a\r\nX-Injected: 1", false},
      {"/api/v1/a\tb", false},
      {"/api/v1/a\\b", false},
      {"/api/v1/a#fragment", false},
      {std::string("/api/v1/a\0b", 11), false},
      {"/api/v1/caf\xc3\xa9", false},
  };
  for (const auto& [path, accepted] : cases) EXPECT_EQ(is_api_path(path), accepted) << path;
}

TEST(BrowserUrl, OnlyAbsoluteHttpsUrlsReachTheBrowser) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://127.0.0.1:8443/auth/authorize?state=abc", true},
      {"https://discord.com/oauth2/authorize?client_id=1", true},
      {"http://127.0.0.1:8443/auth/authorize", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:relative", false},
      {"/auth/authorize", false},
      {"https://user@host/", false},
      {"", false},
  };
  for (const auto& [url, accepted] : cases) EXPECT_EQ(is_browser_url(url), accepted) << url;
}

}  // namespace
}  // namespace nubrel::service

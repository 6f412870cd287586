#include "ui/asset_resolver.h"

#include <gtest/gtest.h>

#include "base/unicode_text.h"
#include "ui/testing/test_page_assets.h"

namespace nubrel::ui {
namespace {

constexpr std::string_view kPolicy = "default-src 'self'; script-src 'self'";

TEST(AssetResolver, RequestPathsFindTheirAssetOrTheDocument) {
  AssetStore store(kTestPageAssets);
  auto document = store.get("/index.html");
  struct Case {
    std::string_view path;
    std::string_view served_key;
    std::string_view content_type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"index.html?overlay=1", "/index.html", "text/html"},
      {"/assets/style.css#top", "/assets/style.css", "text/css"},
      {"/assets/main.js", "/assets/main.js", "text/javascript"},
      {"/assets/Icon.png", "/index.html", "text/html"},
      {"/assets/icon%2Epng", "/assets/icon.png", "image/png"},
      {"/assets/wave.svg", "/assets/wave.svg", "image/svg+xml"},
      {"/settings/", "/index.html", "text/html"},
      {"/assets\\main.js", "/assets/main.js", "text/javascript"},
      {"//assets//chunk.js", "/assets/chunk.js", "text/javascript"},
      {"/%FF%FE", "/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto response = resolve_asset(store, kPolicy, c.path);
    ASSERT_TRUE(response.has_value()) << c.path;
    EXPECT_EQ(response->body, *store.get(std::string(c.served_key))) << c.path;
    EXPECT_EQ(response->content_type, c.content_type) << c.path;
    EXPECT_EQ(response->content_security_policy.has_value(), c.served_key == "/index.html")
        << c.path;
  }
  EXPECT_TRUE(document.has_value());
}

TEST(AssetResolver, TheDocumentsPolicyListsBothScriptHashesAfterSelf) {
  AssetStore store(kTestPageAssets);
  auto hashes = store.csp_hashes("/index.html");
  auto response = resolve_asset(store, kPolicy, "/");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(*response->content_security_policy, "default-src 'self'; script-src 'self' " +
                                                    std::string(hashes[0].source) + " " +
                                                    std::string(hashes[1].source));
}

TEST(AssetResolver, HashesJoinTheirDirectivesCreatingThemWhenMissing) {
  const std::vector<CspHashSource> hashes = {{CspHashKind::script, "'sha256-a'"},
                                             {CspHashKind::style, "'sha256-b'"},
                                             {CspHashKind::script, "'sha256-c'"}};
  struct Case {
    std::string_view policy;
    std::string_view expected;
  };
  const Case cases[] = {
      {"default-src 'self'",
       "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-c'; style-src 'self' 'sha256-b'"},
      {"script-src https://x; style-src 'self' 'unsafe-inline'",
       "script-src https://x 'self' 'sha256-a' 'sha256-c'; style-src 'self' 'unsafe-inline' "
       "'sha256-b'"},
      {"img-src 'self' data:;  script-src 'self';",
       "img-src 'self' data:; script-src 'self' 'sha256-a' 'sha256-c'; style-src 'self' "
       "'sha256-b'"},
  };
  for (const auto& c : cases) EXPECT_EQ(policy_with_hashes(c.policy, hashes), c.expected);
  EXPECT_EQ(policy_with_hashes("default-src 'self'", {}), "default-src 'self'");
}

TEST(AssetResolver, ContentTypeSniffsBytesBeforeTheExtension) {
  struct Case {
    std::string_view path;
    std::string_view bytes;
    std::string_view type;
  };
  const Case cases[] = {
      {"/a.svg", "<html>", "image/svg+xml"},
      {"/a.js", "\x89PNG\r\n\x1a\nrest", "image/png"},
      {"/a.js", "  \n<!DOCTYPE html>", "text/html"},
      {"/a.js", "<DIV class=x>", "text/html"},
      {"/a.js", "<divx>", "text/javascript"},
      {"/a.css", "body{}", "text/css"},
      {"/a.txt", "hello", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, c.bytes), c.type) << c.bytes;
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(replace_invalid_utf8_subparts(c.bytes), c.text);
}

}  // namespace
}  // namespace nubrel::ui

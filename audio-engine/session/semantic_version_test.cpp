#include "audio-engine/session/semantic_version.h"

#include <gtest/gtest.h>

namespace nubrel::audio_engine::session {
namespace {

TEST(SemanticVersion, RefusesTextsThatAreNoWholeVersion) {
  for (const char* text : {"0.5", "0.5.5.1", "", "v0.5.5", "0.05.5", "0.5.5-", "0.5.5-01", "0.5.5+", "0.5.5-a..b",
                           "0.5.5 ", "0.5.x", "-1.0.0", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semantic_version(text)) << text;
  }
  for (const char* text : {"0.5.5", "10.20.30", "1.0.0-alpha.1", "1.0.0-0.3.7", "1.0.0-x-y.7z.92", "1.0.0+build.007",
                           "1.0.0-rc.1+sha.5114f85"}) {
    EXPECT_TRUE(parse_semantic_version(text)) << text;
  }
}

TEST(SemanticVersion, RanksByPrecedenceAndIgnoresBuildMetadata) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"0.5.5", "0.5.5", 0},
      {"0.5.5-beta", "0.5.5", -1},
      {"0.5.6", "0.5.5", 1},
      {"0.6.0", "0.5.5", 1},
      {"1.0.0", "0.99.99", 1},
      {"0.10.0", "0.9.0", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-alpha.beta", "1.0.0-beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0-Z", "1.0.0-a", -1},
      {"0.5.5+zzz", "0.5.5+aaa", 0},
      {"0.5.5+build.9", "0.5.5", 0},
      {"0.5.6+old", "0.5.5", 1},
  };
  for (const auto& c : cases) {
    const auto a = parse_semantic_version(c.a);
    const auto b = parse_semantic_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(compare_precedence(*a, *b), c.order) << c.a << " against " << c.b;
    EXPECT_EQ(compare_precedence(*b, *a), -c.order) << c.b << " against " << c.a;
  }
}

}  // namespace
}  // namespace nubrel::audio_engine::session

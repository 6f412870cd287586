#include "service/invitation_link.h"

#include <gtest/gtest.h>

#include <string>

namespace nubrel::service {
namespace {

TEST(InvitationLink, AcceptsHttpsOpenSpaceLinksAndRefusesTheRest) {
  const std::string code40(40, 'a');
  const std::string code128 = std::string(127, 'Z') + "_";
  const std::string mixed = "demo-open-space-invitation-code-0123456789abcdef";
  struct Case {
    std::string link;
    std::string code;  // empty: refused
  };
  const Case cases[] = {
      {"https://nubrel.example/open-nubrel/" + mixed, mixed},
      {"  \thttps://h/open-nubrel/" + code40 + "\n ", code40},
      {"HTTPS://h/open-nubrel/" + code40, code40},
      {"https://h:9443/open-nubrel/" + code128, code128},
      {"https://h/open-nubrel/" + code40 + "?x=1#frag", code40},
      {"https://h/a/../open-nubrel/" + code40, code40},
      {"http://h/open-nubrel/" + code40, ""},
      {"https://h/open-nubrel/" + std::string(39, 'a'), ""},
      {"https://h/open-nubrel/" + std::string(129, 'a'), ""},
      {"https://h/open-nubrel/" + code40 + "/", ""},
      {"https://h/open-nubrel/" + code40 + ".x", ""},
      {"https://h/open-nubrel/" + code40 + "%41", ""},
      {"https://h/open-nubrel/a/" + code40, ""},
      {"https://h/Open-Nubrel/" + code40, ""},
      {"/open-nubrel/" + code40, ""},
      {"not a link", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_invitation_link(c.link);
    if (c.code.empty()) {
      ASSERT_FALSE(parsed.ok()) << c.link;
      EXPECT_EQ(parsed.error(), "invalid_invitation");
    } else {
      ASSERT_TRUE(parsed.ok()) << c.link;
      EXPECT_EQ(*parsed, c.code);
    }
  }
}

TEST(InvitationLink, OnlyPlainCodesGoIntoARequestPath) {
  EXPECT_TRUE(is_open_space_code(std::string(40, '-')));
  for (std::string code : {std::string(39, 'a'), std::string(40, 'a') + "/..", std::string(40, 'a') + "?",
                           std::string(41, 'a').replace(20, 1, "%")}) {
    EXPECT_FALSE(is_open_space_code(code)) << code;
  }
}

}  // namespace
}  // namespace nubrel::service

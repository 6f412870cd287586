#include "radio/operators.h"

#include <gtest/gtest.h>

#include "base/error_codes.h"
#include "radio/testing/radio_fixture.h"

namespace nubrel::radio {
namespace {

constexpr char kOperatorsPath[] = "/api/v1/me/radio/regisseurs";
constexpr char kId[] = "5F0C6A1E-2B7D-4C1A-9F3E-0A1B2C3D4E01";

class RadioOperators : public testing::RadioFixture {};

TEST_F(RadioOperators, ReadsTheServicesListOfOperators) {
  struct Case {
    const char* name;
    Json answer;
    std::optional<Json> listed;  // none: "invalid_response"
  };
  const Case cases[] = {
      {"none", Json::array(), Json::array()},
      {"defaults, extra keys dropped, ids written lower case",
       {{{"id", kId}, {"name", "Alice"}, {"role", "dj"}}},
       Json::array({{{"id", "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01"}, {"name", "Alice"}, {"avatar", nullptr}, {"is_me", false}}})},
      {"every field", {{{"id", kId}, {"name", "Alice"}, {"avatar", "a.png"}, {"is_me", true}}},
       Json::array({{{"id", "5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01"}, {"name", "Alice"}, {"avatar", "a.png"}, {"is_me", true}}})},
      {"is_me null", {{{"id", kId}, {"name", "Alice"}, {"is_me", nullptr}}}, std::nullopt},
      {"id no UUID", {{{"id", "alice"}, {"name", "Alice"}}}, std::nullopt},
      {"name no text", {{{"id", kId}, {"name", 7}}}, std::nullopt},
      {"avatar no text", {{{"id", kId}, {"name", "Alice"}, {"avatar", 3}}}, std::nullopt},
      {"one bad among good", {{{"id", kId}, {"name", "Alice"}}, {{"name", "Nobody"}}}, std::nullopt},
      {"a wrapper object", {{"regisseurs", Json::array()}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fault({{"path", kOperatorsPath}, {"status", 200}, {"body", c.answer}, {"times", 1}});
    auto listed = run(radio_regisseurs(context_));
    if (c.listed) {
      ASSERT_TRUE(listed.ok()) << listed.error().text();
      EXPECT_EQ(*listed, *c.listed);
    } else {
      ASSERT_FALSE(listed.ok());
      EXPECT_EQ(listed.error(), errc::invalid_response);
    }
  }
  // The real list, asked for the organisation in its lower-case form.
  auto real = run(radio_regisseurs(context_));
  ASSERT_TRUE(real.ok());
  EXPECT_EQ((*real)[0]["is_me"], true);
  EXPECT_EQ(requests_to(kOperatorsPath).back()["query"], std::string("organization_id=") + testing::kOrganization);
}

TEST_F(RadioOperators, WithoutOrganisationAsksNothing) {
  context_->prefs->with([](settings::Preferences& prefs) { prefs.organization.reset(); });
  auto listed = run(radio_regisseurs(context_));
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), errc::organization_required);
  EXPECT_TRUE(requests_to(kOperatorsPath).empty());
}

TEST(RadioRegisseurText, KeepsTheRecordsKeyOrder) {
  RadioRegisseur alice{*parse_uuid(kId), "Alice", std::nullopt, true};
  EXPECT_EQ(radio_regisseurs_to_json({alice}),
            R"([{"id":"5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01","name":"Alice","avatar":null,"is_me":true}])");
}

}  // namespace
}  // namespace nubrel::radio

#include "service/service_commands.h"

#include <gtest/gtest.h>

#include "service/testing/account_fixture.h"

namespace nubrel::service {
namespace {


const std::string kLink = std::string("https://nubrel.example/open-nubrel/") + testing::kOpenSpaceCode;

class ServiceCommands : public nubrel::service::testing::AccountTest {};

TEST_F(ServiceCommands, ApiPassesTheBodyOnlyWhenItIsNotNull) {
  auto state = state_for(sign_in());
  const std::string path = std::string("/api/v1/networks/") + testing::kCommandNetwork + "/join";
  for (const std::optional<Json>& body : {std::optional<Json>(), std::optional<Json>(Json::object())}) {
    control("DELETE", "/control/requests");
    (void)run(api_command(state, path, "POST", body));
    const Json sent = requests_to(path);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body"], body ? Json::object() : Json(nullptr));
  }
  auto me = run(api_command(state, "/api/v1/me", "GET", std::nullopt));
  ASSERT_TRUE(me.ok());
  EXPECT_TRUE(me->is_object());
}

TEST_F(ServiceCommands, SynchronizeGivesNullAndPassesTheRefreshCodeUp) {
  auto state = state_for(sign_in());
  choose(testing::kOrganization);
  auto synced = run(synchronize_command(state));
  ASSERT_TRUE(synced.ok());
  EXPECT_EQ(*synced, nullptr);
  control("POST", "/control/faults",
                  Json{{"path", "/api/v1/me/organizations"}, {"status", 503}, {"body", {{"code", "api_unavailable"}}}});
  EXPECT_EQ(run(synchronize_command(state)).error().text(), "api_unavailable");
}

TEST_F(ServiceCommands, EnteringWithNothingChosenClearsFirstThenConnectsTheSpace) {
  auto state = state_for(sign_in());
  auto entered = run(open_nubrel_enter_command(state, "  " + kLink + "\n"));
  ASSERT_TRUE(entered.ok()) << entered.error().text();
  EXPECT_EQ((*entered)["name"], "Salon ouvert");
  EXPECT_EQ((*entered)["networks"].size(), 2u);
  EXPECT_EQ((*entered)["networks"][0]["joined"], true);
  EXPECT_EQ(events.events_named("control-state").size(), 1u);

  const auto live = prefs.copy();
  EXPECT_EQ(live.open_nubrel_token, testing::kOpenSpaceCode);
  EXPECT_EQ(live.organization, parse_uuid(testing::kOpenSpaceOrganization).value());
  auto saved = saved_preferences();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->open_nubrel_token, testing::kOpenSpaceCode);
  EXPECT_EQ(organization_name.copy(), "Open-Nubrel \u00B7 Salon ouvert");
  EXPECT_EQ(voice.connected().size(), 1u);

  auto space = run(open_nubrel_space_command(state));
  ASSERT_TRUE(space.ok());
  EXPECT_EQ((*space)["networks"], (*entered)["networks"]);
}

TEST_F(ServiceCommands, EnteringFromAnOrganizationReplacesItWithoutGoingOffline) {
  auto state = state_for(sign_in());
  choose(testing::kOrganization);
  ASSERT_TRUE(run(open_nubrel_enter_command(state, kLink)).ok());
  EXPECT_TRUE(events.events_named("control-state").empty());
  EXPECT_EQ(prefs.copy().organization, parse_uuid(testing::kOpenSpaceOrganization).value());
  EXPECT_EQ(voice.disconnects(), 0);
}

TEST_F(ServiceCommands, RefusedInvitationsChangeNothing) {
  auto state = state_for(sign_in());
  choose(testing::kOrganization);
  const std::string unknown = "https://h/open-nubrel/" + std::string(40, 'x');
  for (const std::string& link : {std::string("http://h/open-nubrel/") + testing::kOpenSpaceCode, unknown}) {
    EXPECT_EQ(run(open_nubrel_enter_command(state, link)).error().text(), "invalid_invitation") << link;
  }
  EXPECT_EQ(control("GET", "/control/requests").size(), 1u) << "only the well-formed code was asked";
  EXPECT_EQ(prefs.copy().open_nubrel_token, std::nullopt);
  EXPECT_EQ(prefs.copy().organization, parse_uuid(testing::kOrganization).value());
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(run(open_nubrel_space_command(state)).error().text(), "invalid_invitation");
}

}  // namespace
}  // namespace nubrel::service

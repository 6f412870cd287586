#include "service/organizations.h"

#include <gtest/gtest.h>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "service/testing/account_fixture.h"

namespace nubrel::service {
namespace {

using nubrel::service::testing::kOrganization;

const std::vector<std::string> kClearingEvents = {"preferences-updated", "networks-updated", "ptt-state",
                                                  "control-state"};

class OrganizationRefresh : public nubrel::service::testing::AccountTest {
 protected:
  Status refresh(ServiceState& api) {
    auto state = state_for(api);
    return run(refresh_organizations(state));
  }

  void fault(const std::string& path, int status, const Json& body, int delay_ms = 0) {
    control("POST", "/control/faults",
                    Json{{"path", path}, {"status", status}, {"body", body}, {"delay_ms", delay_ms}});
  }

  std::size_t all_requests() { return control("GET", "/control/requests?since=" + std::to_string(baseline_)).size(); }

  void expect_given_up(const std::string& code) {
    auto expected = kClearingEvents;
    expected.push_back("organization-access-denied");
    EXPECT_EQ(event_names(), expected);
    EXPECT_EQ(events.events_named("organization-access-denied").at(0).payload,
              R"({"code":")" + code + R"(","organization_id":")" + kOrganization + R"("})");
    EXPECT_EQ(events.events_named("control-state").at(0).payload, "\"OFFLINE\"");
    EXPECT_EQ(events.events_named("networks-updated").at(0).payload, "[]");
    EXPECT_EQ(prefs.copy().organization, std::nullopt);
    auto saved = saved_preferences();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->organization, std::nullopt);
    EXPECT_EQ(organization_name.copy(), "");
    EXPECT_EQ(voice.disconnects(), 1);
    EXPECT_EQ(radio.resets, 1);
    EXPECT_TRUE(voice.connected().empty());
  }
};

TEST_F(OrganizationRefresh, GrantedOrganizationHandsItsNetworksToTheReconcile) {
  auto& api = sign_in();
  choose(kOrganization);
  ASSERT_TRUE(refresh(api).ok());
  EXPECT_EQ(organization_name.copy(), "Escadre Demo");
  EXPECT_EQ(user_name.copy(), "Alice");
  ASSERT_EQ(voice.connected().size(), 1u);
  ASSERT_TRUE(voice.connected()[0].is_array());
  EXPECT_FALSE(voice.connected()[0].empty());
  EXPECT_TRUE(events.events().empty());
  const Json asked = requests_to("/api/v1/me/networks");
  EXPECT_EQ(asked.at(0)["query"], "organization_id=" + std::string(kOrganization));
}

struct GiveUpCase {
  std::string name;
  Json organizations;  // null: the service's own list, after `change`
  Json change;         // null: none
  std::string code;
  friend void PrintTo(const GiveUpCase& c, std::ostream* out) { *out << c.name; }
};

class OrganizationGivenUp : public OrganizationRefresh, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(OrganizationGivenUp, ClearsSavesAndTellsThePage) {
  const auto& c = GetParam();
  auto& api = sign_in();
  if (!c.change.is_null()) control("POST", std::string("/control/organizations/") + kOrganization, c.change);
  if (!c.organizations.is_null()) fault("/api/v1/me/organizations", 200, c.organizations);
  choose(kOrganization);
  prefs.with([](settings::Preferences& live) { live.operation = *parse_uuid(nubrel::service::testing::kCommandNetwork); });
  auto result = refresh(api);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text(), c.code);
  expect_given_up(c.code);
  EXPECT_EQ(prefs.copy().operation, std::nullopt);
}

const Json kGranted = {{"service_available", true}, {"client_access", true}, {"name", "X"}};

INSTANTIATE_TEST_SUITE_P(
    Answers, OrganizationGivenUp,
    ::testing::Values(
        GiveUpCase{"MissingFromTheList", Json::array(), nullptr, "client_access_required"},
        GiveUpCase{"NotAvailable", nullptr, {{"service_available", false}}, "subscription_required"},
        GiveUpCase{"NoClientAccess", nullptr, {{"client_access", false}}, "client_access_required"},
        GiveUpCase{"AvailableAsText",
                   Json::array({{{"id", kOrganization}, {"service_available", "true"}, {"client_access", true}}}),
                   nullptr, "subscription_required"},
        GiveUpCase{"ClientAccessMissing", Json::array({{{"id", kOrganization}, {"service_available", true}}}),
                   nullptr, "client_access_required"}),
    [](const auto& info) { return info.param.name; });

TEST_F(OrganizationRefresh, ListRefusalWithAnAccessCodeGivesUp) {
  auto& api = sign_in();
  fault("/api/v1/me/organizations", 403, {{"code", "subscription_required"}});
  choose(kOrganization);
  EXPECT_EQ(refresh(api).error(), "subscription_required");
  expect_given_up("subscription_required");
}

TEST_F(OrganizationRefresh, NetworkListRefusedAfterAccessWasGrantedGivesUp) {
  auto& api = sign_in();
  fault("/api/v1/me/networks", 403, {{"code", "permission_denied"}});
  choose(kOrganization);
  EXPECT_EQ(refresh(api).error(), "permission_denied");
  expect_given_up("permission_denied");
  EXPECT_EQ(user_name.copy(), "Alice") << "the member's name stays";
}

TEST_F(OrganizationRefresh, PassingFailuresAndOddAnswersChangeNothing) {
  struct Case {
    const char* path;
    int status;
    Json body;
    const char* code;
  };
  const Case cases[] = {
      // The refresh mended the token, so the service's word alone does not end the session.
      {"/api/v1/me/organizations", 401, {{"code", "session_expired"}}, "api_unavailable"},
      {"/api/v1/me/organizations", 503, {{"code", "api_unavailable"}}, "api_unavailable"},
      {"/api/v1/me/organizations", 200, {{"not", "an array"}}, "invalid_response"},
      {"/api/v1/me/networks", 429, {{"code", "rate_limited"}}, "rate_limited"},
      {"/api/v1/me/networks", 500, {{"no", "code"}}, "request_failed"},
  };
  auto& api = sign_in();
  choose(kOrganization);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    control("DELETE", "/control/faults");
    fault(c.path, c.status, c.body);
    auto result = refresh(api);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), c.code);
  }
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(prefs.copy().organization, parse_uuid(kOrganization).value());
  EXPECT_EQ(voice.disconnects(), 0);
  EXPECT_TRUE(voice.connected().empty());
}

TEST_F(OrganizationRefresh, UpperCaseIdFromTheServiceStillMatches) {
  auto& api = sign_in();
  std::string upper = kOrganization;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Json organization = kGranted;
  organization["id"] = upper;
  fault("/api/v1/me/organizations", 200, Json::array({{{"id", 5}}, organization}));
  choose(kOrganization);
  ASSERT_TRUE(refresh(api).ok());
  EXPECT_EQ(organization_name.copy(), "X");
  EXPECT_EQ(voice.connected().size(), 1u);
  EXPECT_TRUE(events.events().empty());
}

// Names that other members typed reach the overlay and the page: no controls, no bidi overrides.
TEST_F(OrganizationRefresh, TheServicesNamesAreStoredWithoutControlsOrBidiOverrides) {
  auto& api = sign_in();
  Json organization = kGranted;
  organization["id"] = kOrganization;
  organization["name"] = "Escadre\u202Egnp.exe";
  organization["display_name"] = std::string("Al\0ice\x1B[2J", 10);
  organization["description"] = "line one\nline two";
  fault("/api/v1/me/organizations", 200, Json::array({organization}));
  Json network = {{"id", "7d0c0f0e-1b2a-4c3d-8e4f-5a6b7c8d9e0f"}, {"name", "Ops\u2066\u0007"},
                  {"operation", {{"operation_name", "\u202BNight\u202C"}, {"note", "tab\there"}}}};
  fault("/api/v1/me/networks", 200, Json::array({network}));
  choose(kOrganization);
  ASSERT_TRUE(refresh(api).ok());
  EXPECT_EQ(organization_name.copy(), "Escadregnp.exe");
  EXPECT_EQ(user_name.copy(), "Alice[2J");
  ASSERT_EQ(voice.connected().size(), 1u);
  ASSERT_TRUE(voice.connected()[0].is_array()) << voice.connected()[0].dump();
  const Json connected = voice.connected()[0].at(0);
  EXPECT_EQ(connected["name"], "Ops");
  EXPECT_EQ(connected["operation"]["operation_name"], "Night");
  EXPECT_EQ(connected["operation"]["note"], "tab\there") << "only names and titles change";
  EXPECT_EQ(connected["id"], network["id"]);
}

TEST_F(OrganizationRefresh, ConcurrentRefreshesRunOneAfterTheOther) {
  using namespace boost::asio::experimental::awaitable_operators;
  auto& api = sign_in();
  fault("/api/v1/me/organizations", 200, Json::array({kGranted}), 200);
  control("DELETE", "/control/faults");
  choose(kOrganization);
  control("POST", "/control/faults",
                  Json{{"path", "/api/v1/me/organizations"}, {"delay_ms", 200}, {"times", 1}});
  auto state = state_for(api);
  const bool both_ok = run([&]() -> boost::asio::awaitable<bool> {
    auto [first, second] = co_await (refresh_organizations(state) && refresh_organizations(state));
    co_return first.ok() && second.ok();
  }());
  EXPECT_TRUE(both_ok);
  EXPECT_EQ(voice.connected().size(), 2u);
  EXPECT_FALSE(voice.overlapped());
  std::vector<std::string> order;
  for (const auto& request : control("GET", "/control/requests")) {
    order.push_back(request["path"].get<std::string>());
  }
  const std::vector<std::string> expected = {"/api/v1/me/organizations", "/api/v1/me/networks",
                                             "/api/v1/me/organizations", "/api/v1/me/networks"};
  EXPECT_EQ(order, expected);
}

TEST_F(OrganizationRefresh, NothingChosenClearsOnceThenRests) {
  auto& api = sign_in();
  ASSERT_TRUE(refresh(api).ok());
  EXPECT_EQ(event_names(), kClearingEvents);
  ASSERT_TRUE(refresh(api).ok());
  EXPECT_EQ(event_names().size(), kClearingEvents.size());
  EXPECT_EQ(voice.disconnects(), 1);
  EXPECT_TRUE(control("GET", "/control/requests").empty());
}

TEST_F(OrganizationRefresh, AnotherChoiceMadeDuringTheClearingIsKept) {
  auto& api = sign_in();
  const Uuid other = *parse_uuid(nubrel::service::testing::kLapsedOrganization);
  voice.during_disconnect = [&] { prefs.with([&](settings::Preferences& live) { live.organization = other; }); };
  fault("/api/v1/me/organizations", 403, {{"code", "permission_denied"}});
  choose(kOrganization);
  EXPECT_EQ(refresh(api).error(), "permission_denied");
  EXPECT_EQ(prefs.copy().organization, other);
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(radio.resets, 1);
  EXPECT_EQ(transmit.clears, 2);
}

TEST_F(OrganizationRefresh, OpenSpaceNamesTheSpaceAndConnectsItsNormalisedNetworks) {
  auto& api = sign_in();
  choose(nubrel::service::testing::kOpenSpaceOrganization, nubrel::service::testing::kOpenSpaceCode);
  ASSERT_TRUE(refresh(api).ok());
  EXPECT_EQ(organization_name.copy(), "Open-Nubrel \u00B7 Salon ouvert");
  ASSERT_EQ(voice.connected().size(), 1u);
  const Json connected = voice.connected()[0];
  ASSERT_EQ(connected.size(), 2u) << connected.dump();
  EXPECT_EQ(connected[0]["joined"], true);
  EXPECT_EQ(connected[0]["binding_key"], connected[0]["id"]);
  EXPECT_EQ(connected[0]["organization_id"], nubrel::service::testing::kOpenSpaceOrganization);
}

TEST_F(OrganizationRefresh, OpenSpaceKeepsItsInvitationThroughPassingFailures) {
  auto& api = sign_in();
  const std::string path = std::string("/api/v1/open-nubrel/") + nubrel::service::testing::kOpenSpaceCode;
  choose(std::nullopt, nubrel::service::testing::kOpenSpaceCode);
  for (const char* code : {"api_unavailable", "rate_limited"}) {
    control("DELETE", "/control/faults");
    fault(path, 503, {{"code", code}});
    EXPECT_EQ(refresh(api).error(), code);
  }
  control("DELETE", "/control/faults");
  fault(path, 200, Json("not json"));
  control("DELETE", "/control/faults");
  control("POST", "/control/faults", Json{{"path", path}, {"status", 200}, {"body_text", "<html>"}});
  EXPECT_EQ(refresh(api).error(), "invalid_response");
  EXPECT_EQ(prefs.copy().open_nubrel_token, nubrel::service::testing::kOpenSpaceCode);
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(transmit.clears, 6) << "every failure clears both transmit targets";

  control("DELETE", "/control/faults");
  fault(path, 403, {{"code", "permission_denied"}});
  EXPECT_EQ(refresh(api).error(), "permission_denied");
  EXPECT_EQ(prefs.copy().open_nubrel_token, std::nullopt);
  EXPECT_EQ(event_names(), kClearingEvents) << "the open space gives no access-denied event";
}

TEST_F(OrganizationRefresh, AnInvitationThatIsOverEndsTheSpace) {
  struct Case {
    std::string code;
    int status;  // 0: the stored token is no invitation code and is never sent
    std::optional<std::string> organization;
  };
  const std::string malformed = "../../me/organizations?x=" + std::string(40, 'a');
  const Case cases[] = {
      {"open_nubrel_expired", 410, std::nullopt},
      {"open_nubrel_space_invalid", 404, std::nullopt},
      {"invalid_invitation", 404, std::nullopt},
      {"invalid_invitation", 0, std::nullopt},
      {"permission_denied", 403, std::nullopt},
      {"open_nubrel_expired", 410, nubrel::service::testing::kOpenSpaceOrganization},
      {"invalid_invitation", 0, nubrel::service::testing::kOpenSpaceOrganization},
  };
  auto& api = sign_in();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code + " " + std::to_string(c.status) + (c.organization ? " with its organisation" : ""));
    const std::string token = c.status == 0 ? malformed : nubrel::service::testing::kOpenSpaceCode;
    control("DELETE", "/control/faults");
    if (c.status != 0) fault("/api/v1/open-nubrel/" + token, c.status, {{"code", c.code}});
    const auto events_before = events.events().size();
    const int disconnects = voice.disconnects();
    const auto sent = all_requests();
    choose(c.organization, token);

    EXPECT_EQ(refresh(api).error(), c.code);
    EXPECT_EQ(prefs.copy().open_nubrel_token, std::nullopt);
    EXPECT_EQ(prefs.copy().organization, std::nullopt);
    EXPECT_EQ(saved_preferences()->open_nubrel_token, std::nullopt);
    auto names = event_names();
    names.erase(names.begin(), names.begin() + static_cast<long>(events_before));
    EXPECT_EQ(names, kClearingEvents) << "the open space gives no access-denied event";
    EXPECT_EQ(voice.disconnects(), disconnects + 1);
    EXPECT_EQ(all_requests() - sent, c.status == 0 ? 0u : 1u);
    EXPECT_TRUE(refresh(api).ok()) << "the next refresh has nothing left to do";
  }
}

}  // namespace
}  // namespace nubrel::service

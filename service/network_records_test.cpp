#include "service/network_records.h"

#include <gtest/gtest.h>

namespace nubrel::service {
namespace {

const Json kOpenSpaceMembers = Json::parse(R"({
  "operation_id": null, "scope": "COLLABORATIVE", "state": "ACTIVE", "policy": "MANAGED",
  "joined": true, "joinable": false, "self_join": false, "self_leave": false, "broadcast": false,
  "locked": true, "radio": false, "revision": 0, "availability": "AVAILABLE"})");

TEST(ParseNetworks, AnswersWithoutANetworkArrayGiveAnEmptyArray) {
  for (const char* answer : {"null", "{}", R"({"networks": {}})", R"({"networks": "x"})", "[1]"}) {
    EXPECT_EQ(parse_networks(Json::parse(answer)), Json::array()) << answer;
  }
}

TEST(ParseNetworks, EveryNetworkIsJoinedLockedAndKeyedByItsOwnId) {
  const Json answer = Json::parse(R"({"organization_id": "org", "name": "Space", "networks": [
    {"id": "n1", "joined": false, "locked": false, "scope": "GENERAL", "rx": true, "tx": false,
     "name": "Alpha"},
    null,
    {"name": "no id"},
    7]})");
  const Json networks = parse_networks(answer);
  ASSERT_EQ(networks.size(), 3u);

  Json first = kOpenSpaceMembers;
  first.update(Json{{"id", "n1"}, {"organization_id", "org"}, {"binding_key", "n1"}, {"rx", true},
                    {"tx", false}, {"name", "Alpha"}});
  EXPECT_EQ(networks[0], first);

  Json from_null = kOpenSpaceMembers;
  from_null.update(Json{{"organization_id", "org"}, {"binding_key", nullptr}});
  EXPECT_EQ(networks[1], from_null);
  EXPECT_EQ(networks[1].size(), 15u);

  EXPECT_EQ(networks[2]["binding_key"], nullptr);
  EXPECT_EQ(answer["networks"][0]["joined"], false) << "the answer itself is not changed";
}

TEST(ParseNetworks, AnswerWithoutOrganizationGivesNullOrganization) {
  const Json networks = parse_networks(Json::parse(R"({"networks": [{"id": 3}]})"));
  EXPECT_EQ(networks[0]["organization_id"], nullptr);
  EXPECT_EQ(networks[0]["binding_key"], 3);
  EXPECT_TRUE(networks[0]["revision"].is_number_unsigned());
}

}  // namespace
}  // namespace nubrel::service

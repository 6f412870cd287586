#include "service/network_records.h"

#include <gtest/gtest.h>

#include "base/error_codes.h"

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

TEST(ReadNetworkList, KeepsTheListAsWrittenBesideEachObjectsRecordInOrder) {
  const Json answer = Json::parse(R"({"organization_id": "org", "networks": [
    {"id": "7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E01", "rx": true, "tx": true, "ptt_required": 1},
    {"id": "n2", "tx": "true", "priority": 3, "audio_policy": "DUCK", "duck_db": -20.5}]})");
  const Json networks = parse_networks(answer);
  const auto list = read_network_list(networks);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(Json(list->written), networks);
  ASSERT_EQ(list->records.size(), 2u);

  NetworkRecord first;
  first.id = *parse_uuid("7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e01");
  first.binding_key = "7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E01";
  first.joined = true;
  first.rx = true;
  first.tx = true;
  EXPECT_EQ(list->records[0], first) << "an open space's network is joined, of no operation, keyed by its id";

  NetworkRecord second;
  second.binding_key = "n2";
  second.joined = true;
  second.priority = 3;
  second.policy = settings::MixPolicy::duck;
  second.duck_db = -20.5f;
  EXPECT_EQ(list->records[1], second) << "an id that is no UUID and a flag that is no boolean read as none";

  EXPECT_EQ(read_network_list(Json::object()).error(), errc::invalid_response);
}

}  // namespace
}  // namespace nubrel::service

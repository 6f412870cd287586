#include "audio-engine/session/network_reading.h"

#include <gtest/gtest.h>

#include "service/network_records.h"

namespace nubrel::audio_engine::session {
namespace {

constexpr char kChosen[] = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr char kOther[] = "aaaaaaaa-0000-4000-8000-000000000002";

Json network(const std::string& id, Json extra = Json::object()) {
  Json value = {{"id", id}, {"joined", true}};
  value.update(extra);
  return value;
}

// Network "n" of the list below.
std::string listed(int n) { return "bbbbbbbb-0000-4000-8000-00000000000" + std::to_string(n); }

std::vector<std::string> ids(const std::vector<NetworkRecord>& networks) {
  std::vector<std::string> out;
  for (const auto& n : networks) out.push_back(uuid_text(*n.id).substr(35));
  return out;
}

std::vector<NetworkRecord> records(const Json& list) { return service::read_network_list(list)->records; }

TEST(JoinedNetworks, FollowTheChosenOperationOutsideTheOpenSpaceOnly) {
  const Json list = Json::array({
      network(listed(1)),
      network(listed(2), {{"joined", false}}),
      network(listed(3), {{"joined", "true"}}),
      network(listed(4), {{"operation_id", nullptr}}),
      network(listed(5), {{"operation_id", kChosen}}),
      network(listed(6), {{"operation_id", kOther}}),
      network(listed(7), {{"operation_id", "not-a-uuid"}}),
      network(listed(8), {{"operation_id", 12}}),
      network(listed(9), {{"operation_id", "AAAAAAAA-0000-4000-8000-000000000001"}}),
  });
  struct Case {
    const char* name;
    std::optional<std::string> operation;
    std::optional<std::string> open_space;
    std::vector<std::string> joined;
  };
  const Case cases[] = {
      {"no operation chosen", std::nullopt, std::nullopt, {"1", "4", "7", "8"}},
      {"an operation chosen", kChosen, std::nullopt, {"1", "4", "5", "9"}},
      {"inside the open space", kChosen, "code", {"1", "4", "5", "6", "7", "8", "9"}},
  };
  for (const auto& c : cases) {
    settings::Preferences preferences = settings::default_preferences();
    if (c.operation) preferences.operation = *parse_uuid(*c.operation);
    preferences.open_nubrel_token = c.open_space;
    EXPECT_EQ(ids(select_joined_networks(preferences, records(list))), c.joined) << c.name;
  }
  EXPECT_FALSE(service::read_network_list(Json::object()).ok()) << "a list that is no array joins nothing";
}

TEST(NetworkBus, TakesMixingFromTheUserAndPriorityPolicyDuckingFromTheService) {
  settings::Preferences preferences = settings::default_preferences();
  settings::BusSettings user;
  user.gain = 0.5f;
  user.pan = -0.25f;
  user.muted = true;
  user.priority = 9;
  user.policy = settings::MixPolicy::exclusive;
  user.duck_db = -3.0f;
  preferences.network_settings["alpha"] = user;
  preferences.network_settings[""] = settings::BusSettings{0.75f, 0.5f, false, 0, settings::MixPolicy::mix, -12.0f};

  struct Case {
    const char* name;
    Json extra;
    settings::BusSettings expected;
  };
  const settings::BusSettings defaults;
  const Case cases[] = {
      {"no entry and nothing set", {{"binding_key", "beta"}}, defaults},
      {"the user's entry, service fields absent", {{"binding_key", "alpha"}},
       {0.5f, -0.25f, true, 0, settings::MixPolicy::mix, -12.0f}},
      {"service fields override the entry",
       {{"binding_key", "alpha"}, {"priority", 4}, {"audio_policy", "DUCK"}, {"duck_db", -20.5}},
       {0.5f, -0.25f, true, 4, settings::MixPolicy::duck, -20.5f}},
      {"no binding key reads the empty key", {{"binding_key", 7}}, {0.75f, 0.5f, false, 0, settings::MixPolicy::mix, -12.0f}},
      {"fractional priority", {{"priority", 2.5}}, {0.75f, 0.5f, false, 0, settings::MixPolicy::mix, -12.0f}},
      {"whole float priority", {{"priority", 3.0}}, {0.75f, 0.5f, false, 3, settings::MixPolicy::mix, -12.0f}},
      {"priority beyond 64 bits", {{"priority", 18446744073709551615ull}},
       {0.75f, 0.5f, false, 0, settings::MixPolicy::mix, -12.0f}},
      {"priority keeps its low 32 bits", {{"priority", 4294967297ll}},
       {0.75f, 0.5f, false, 1, settings::MixPolicy::mix, -12.0f}},
      {"negative priority", {{"priority", -2}}, {0.75f, 0.5f, false, -2, settings::MixPolicy::mix, -12.0f}},
      {"priority as text", {{"priority", "5"}}, {0.75f, 0.5f, false, 0, settings::MixPolicy::mix, -12.0f}},
      {"lower-case policy", {{"audio_policy", "duck"}}, {0.75f, 0.5f, false, 0, settings::MixPolicy::mix, -12.0f}},
      {"exclusive policy", {{"audio_policy", "EXCLUSIVE"}},
       {0.75f, 0.5f, false, 0, settings::MixPolicy::exclusive, -12.0f}},
      {"ducking as text", {{"duck_db", "-6"}}, {0.75f, 0.5f, false, 0, settings::MixPolicy::mix, -12.0f}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(network_bus_settings(preferences, service::read_network_record(network(listed(1), c.extra))), c.expected)
        << c.name;
  }
}

TEST(VoiceActivationTarget, IsTheActiveNetworkOnlyWhenItMayTransmitWithoutPushToTalk) {
  struct Case {
    const char* name;
    bool voice_activation;
    Json active;
    bool target;
  };
  const Case cases[] = {
      {"transmit right", true, network(kChosen, {{"tx", true}}), true},
      {"upper-case id", true, network("AAAAAAAA-0000-4000-8000-000000000001", {{"tx", true}}), true},
      {"voice activation off", false, network(kChosen, {{"tx", true}}), false},
      {"no transmit right", true, network(kChosen, {{"tx", false}}), false},
      {"push-to-talk required", true, network(kChosen, {{"tx", true}, {"ptt_required", true}}), false},
      {"not joined", true, network(kOther, {{"tx", true}}), false},
  };
  for (const auto& c : cases) {
    settings::Preferences preferences = settings::default_preferences();
    preferences.voice_activation = c.voice_activation;
    preferences.active_network = *parse_uuid(kChosen);
    const auto target = voice_activation_target(preferences, records(Json::array({network(kOther), c.active})));
    EXPECT_EQ(target.has_value(), c.target) << c.name;
  }
}

}  // namespace
}  // namespace nubrel::audio_engine::session

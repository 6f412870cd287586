// The reconcile against the local service, with the room client's fake for the rooms.
#include "audio-engine/session/voice_reconcile.h"

#include <gtest/gtest.h>

#include "audio-engine/session/testing/reconcile_rig.h"
#include "audio-engine/session/testing/voice_fixture.h"
#include "base/error_codes.h"
#include "audio-engine/session/session_stats.h"
#include "base/page_names.h"
#include "base/timeout.h"
#include "service/testing/service_fixture.h"

namespace nubrel::audio_engine::session {
namespace {

using service::VoicePermission;

constexpr const char* kGeneral[] = {"7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e01", "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e02",
                                    "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e03", "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e04",
                                    "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e05"};
constexpr char kOpenSpaceCode[] = "demo-open-space-invitation-code-0123456789abcdef";
constexpr char kLobby[] = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e31";

Uuid id_of(const char* text) { return *parse_uuid(text); }

Json network(const char* id, bool tx = true, Json extra = Json::object()) {
  Json value = {{"id", id}, {"joined", true}, {"rx", true}, {"tx", tx}};
  value.update(extra);
  return value;
}

std::string credential_path(const char* id) { return std::string("/api/v1/networks/") + id + "/session-credential"; }

class VoiceReconcile : public service::testing::ServiceFixture, public testing::VoiceRig {
 protected:
  using testing::VoiceRig::run;

  void SetUp() override {
    ServiceFixture::SetUp();
    if (IsSkipped()) return;
    control("POST", "/control/reset");
    for (const char* id : kGeneral) {
      control("POST", std::string("/control/networks/") + id, Json{{"joined", {{service::testing::kAlice, true}}}});
    }
    const Json recorded = control("GET", "/control/requests");
    baseline_ = recorded.empty() ? 0 : recorded.back().value("seq", 0);
    client = make_state(open_session());
    rig = std::make_unique<testing::ReconcileRig>(*client);
  }

  void TearDown() override {
    if (rig) shut_down();
    ServiceFixture::TearDown();
  }

  // The reconcile, and then the rooms it set out to open.
  Status reconcile(const Json& list) {
    auto read = service::read_network_list(list);
    if (!read.ok()) return read.error();
    auto result = run(connect_voice(rig->state, voice, rig->prefs.copy(), std::move(*read)));
    EXPECT_TRUE(attempts_ended());
    return result;
  }

  void set_minimum(const char* version) { control("POST", "/control/version", Json{{"minimum_client_version", version}}); }

  std::vector<std::string> emitted(std::string_view name) { return rig->emitted(name); }

  std::unique_ptr<service::ServiceState> client;
  std::unique_ptr<testing::ReconcileRig> rig;
};

TEST_F(VoiceReconcile, JoinsEveryJoinedNetworkAndPublishesTheList) {
  const Json list = Json::array({network(kGeneral[0]), network(kGeneral[1], false),
                                 network(kGeneral[2], true, {{"joined", false}})});
  ASSERT_TRUE(reconcile(list).ok());

  EXPECT_EQ(rooms->connect_calls(), 2);
  EXPECT_EQ(rig->voice_permissions.copy(), (std::map<Uuid, VoicePermission>{{id_of(kGeneral[0]), {true, true}},
                                                                       {id_of(kGeneral[1]), {true, false}}}));
  EXPECT_EQ(rig->joined_networks.copy().size(), 2u);
  EXPECT_EQ(rig->networks.copy().size(), 3u);
  EXPECT_EQ(emitted("minimum-version"), std::vector<std::string>{"false"});
  ASSERT_EQ(emitted(page_event::networks_updated).size(), 1u);
  EXPECT_EQ(parse_json_text(emitted(page_event::networks_updated)[0]).value_or(Json()), list);
  // Outside the open space the credential body is empty.
  const Json asked = requests_to(credential_path(kGeneral[0]));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["body"], Json::object());
  EXPECT_TRUE(room(0)->url.starts_with("ws"));

  // Unchanged rights only reapply the bus.
  Json changed = list;
  changed[0]["priority"] = 7;
  ASSERT_TRUE(reconcile(changed).ok());
  EXPECT_EQ(rooms->connect_calls(), 2);
  std::lock_guard lock(voice->engine->mixer()->lock);
  EXPECT_EQ(voice->engine->mixer()->mixer.bus_settings(id_of(kGeneral[0]))->priority, 7);
}

TEST_F(VoiceReconcile, AFailureOnTheThirdOfFiveKeepsTheFirstTwoAndPublishesNothing) {
  fault({{"path", credential_path(kGeneral[2])}, {"status", 403}, {"body", {{"code", "permission_denied"}}}});
  Json list = Json::array();
  for (const char* id : kGeneral) list.push_back(network(id));
  const auto result = reconcile(list);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "permission_denied");

  EXPECT_TRUE(has_session(id_of(kGeneral[0])));
  EXPECT_TRUE(has_session(id_of(kGeneral[1])));
  EXPECT_FALSE(has_session(id_of(kGeneral[2])));
  EXPECT_EQ(rig->voice_permissions.copy().size(), 2u);
  EXPECT_TRUE(requests_to(credential_path(kGeneral[3])).empty());
  EXPECT_TRUE(requests_to(credential_path(kGeneral[4])).empty());
  EXPECT_TRUE(rig->joined_networks.copy().empty());
  EXPECT_TRUE(rig->networks.copy().empty());
  EXPECT_TRUE(emitted(page_event::networks_updated).empty());
}

TEST_F(VoiceReconcile, ARoomThatCannotBeJoinedIsAVoiceErrorOfItsNetworkNotAFailedReconcile) {
  rooms->fail_connects_with(error(errc::room_connect_failed));
  ASSERT_TRUE(reconcile(Json::array({network(kGeneral[0]), network(kGeneral[1])})).ok());
  EXPECT_EQ(emitted(page_event::voice_error),
            (std::vector<std::string>{"\"voice_connection_failed\"", "\"voice_connection_failed\""}));
  EXPECT_TRUE(rig->voice_permissions.copy().empty());
  EXPECT_EQ(emitted(page_event::networks_updated).size(), 1u) << "the list is the service's, rooms or not";
  const auto announced = drain_states();
  ASSERT_FALSE(announced.empty());
  EXPECT_EQ(announced.back().state, "DISCONNECTED");

  // Without its rights stored, the next reconcile tries again.
  rooms->fail_connects_with(std::nullopt);
  ASSERT_TRUE(reconcile(Json::array({network(kGeneral[0]), network(kGeneral[1])})).ok());
  EXPECT_TRUE(has_session(id_of(kGeneral[0])));
  EXPECT_TRUE(has_session(id_of(kGeneral[1])));
}

TEST_F(VoiceReconcile, NoReconcileWaitsForAConnectAndNoneStartsASecondOne) {
  voice->connect_limit = 200ms;
  rooms->delay_connects(std::chrono::hours(1));
  const Json list = Json::array({network(kGeneral[0])});
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_TRUE(run(with_timeout(5s, connect_voice(rig->state, voice, rig->prefs.copy(), testing::read_list(list)))).value_or(error("waited")).ok());
  }
  EXPECT_EQ(rooms->connect_calls(), 1);
  EXPECT_EQ(requests_to(credential_path(kGeneral[0])).size(), 1u);
  ASSERT_TRUE(eventually([&] { return emitted(page_event::voice_error).size() == 1; })) << "the connect limit passed unreported";
  EXPECT_TRUE(rig->voice_permissions.copy().empty());
}

TEST_F(VoiceReconcile, ADeadRoomGoesWithItsNetwork) {
  ASSERT_TRUE(reconcile(Json::array({network(kGeneral[0])})).ok());
  (void)drain_states();
  // The server drops the room; the voice-state forwarder forgets the rights it was opened with.
  room(0)->push_event(platform::livekit::events::Disconnected{"SERVER_SHUTDOWN"});
  ASSERT_TRUE(eventually([&] {
    const auto state = next_state();
    return state && state->state == "DISCONNECTED";
  }));
  rig->voice_permissions.replace({});

  ASSERT_TRUE(reconcile(Json::array({network(kGeneral[0], true, {{"joined", false}})})).ok());
  EXPECT_FALSE(has_session(id_of(kGeneral[0])));
  EXPECT_EQ(room(0)->disconnect_calls(), 1);
  EXPECT_EQ(voice->engine->quality_level.load(), 1u);
  EXPECT_TRUE(run(collect_session_stats(voice)).empty()) << "diagnostics and telemetry still list the network";
}

TEST_F(VoiceReconcile, ASavedBusSettingReachesTheMixerWithoutTheService) {
  Json with_key = network(kGeneral[0], true, {{"binding_key", "alpha"}});
  ASSERT_TRUE(reconcile(Json::array({with_key, network(kGeneral[1])})).ok());
  settings::Preferences saved = rig->prefs.copy();
  saved.network_settings["alpha"] = settings::BusSettings{.gain = 0.5f, .pan = -1.0f, .muted = true};
  rig->prefs.replace(saved);

  apply_network_settings(*voice, saved, rig->joined_networks.copy());
  std::lock_guard lock(voice->engine->mixer()->lock);
  const auto bus = voice->engine->mixer()->mixer.bus_settings(id_of(kGeneral[0]));
  ASSERT_TRUE(bus);
  EXPECT_EQ(bus->gain, 0.5f);
  EXPECT_EQ(bus->pan, -1.0f);
  EXPECT_TRUE(bus->muted);
  EXPECT_FALSE(voice->engine->mixer()->mixer.bus_settings(id_of(kGeneral[1]))->muted);
  EXPECT_FALSE(voice->engine->mixer()->mixer.bus_settings(id_of(kGeneral[2]))) << "a network without a room gets no bus";
}

TEST_F(VoiceReconcile, RefusesWhatIsNoListOrNoVersionBeforeConnecting) {
  rig->voice_permissions.replace({{id_of(kGeneral[0]), {true, true}}});
  struct Case {
    const char* name;
    std::optional<const char*> minimum;
    Json list;
  };
  const Case cases[] = {
      {"a list that is no array", std::nullopt, Json::object()},
      {"a minimum without patch number", "0.5", Json::array({network(kGeneral[1])})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.minimum) set_minimum(*c.minimum);
    const auto result = reconcile(c.list);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), errc::invalid_response);
    EXPECT_EQ(rooms->connect_calls(), 0);
  }
  // The list that is no array asked nothing; the bad version was asked once.
  EXPECT_EQ(requests_to("/api/v1/version").size(), 1u);
}

TEST_F(VoiceReconcile, ATooOldClientKeepsItsRoomsButOpensNoNewOne) {
  ASSERT_TRUE(reconcile(Json::array({network(kGeneral[0]), network(kGeneral[1])})).ok());
  ASSERT_EQ(rooms->connect_calls(), 2);
  set_minimum("0.5.6");

  const Json list = Json::array({network(kGeneral[0]), network(kGeneral[1], false), network(kGeneral[2])});
  ASSERT_TRUE(reconcile(list).ok());
  EXPECT_EQ(emitted("minimum-version"), (std::vector<std::string>{"false", "true"}));
  // The first room stays, the second reconnects for its new rights, the third gets nothing.
  EXPECT_EQ(rooms->connect_calls(), 3);
  EXPECT_EQ(room(0)->disconnect_calls(), 0);
  EXPECT_EQ(room(1)->disconnect_calls(), 1);
  EXPECT_TRUE(room(2)->publish_calls().empty());
  EXPECT_TRUE(requests_to(credential_path(kGeneral[2])).empty());
  EXPECT_FALSE(has_session(id_of(kGeneral[2])));
  std::lock_guard lock(voice->engine->mixer()->lock);
  EXPECT_FALSE(voice->engine->mixer()->mixer.bus_settings(id_of(kGeneral[2])));
}

TEST_F(VoiceReconcile, LeavesNetworksNoLongerJoinedAndKeepsTheRoomOfAnIdInUpperCase) {
  ASSERT_TRUE(reconcile(Json::array({network(kGeneral[0]), network(kGeneral[1])})).ok());
  voice->engine->set_ptt_target(TransmitTarget::to(id_of(kGeneral[1])));

  std::string upper = kGeneral[0];
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(reconcile(Json::array({network(upper.c_str())})).ok());

  EXPECT_FALSE(has_session(id_of(kGeneral[1])));
  EXPECT_EQ(voice->engine->current_transmit_state(), TransmitTarget::none());
  // The same network in capitals is the same room: it is neither left nor joined again.
  EXPECT_EQ(rooms->connect_calls(), 2);
  EXPECT_EQ(room(0)->disconnect_calls(), 0);
  EXPECT_TRUE(has_session(id_of(kGeneral[0])));
  EXPECT_EQ(rig->voice_permissions.copy(), (std::map<Uuid, VoicePermission>{{id_of(kGeneral[0]), {true, true}}}));
  std::lock_guard lock(rig->released_lock);
  EXPECT_NE(std::find(rig->released.begin(), rig->released.end(), id_of(kGeneral[1])), rig->released.end());
  EXPECT_EQ(std::count(rig->released.begin(), rig->released.end(), id_of(kGeneral[0])), 1) << "only its first join";
}

TEST_F(VoiceReconcile, InsideTheOpenSpaceTheCredentialCarriesTheTokenAndTheNetwork) {
  const std::string path = std::string("/api/v1/open-nubrel/") + kOpenSpaceCode + "/credential";
  fault({{"path", path}, {"status", 200}, {"body", {{"url", "ws://127.0.0.1:7880"}, {"token", "t"}}}});
  rig->prefs.with([](settings::Preferences& live) {
    live.open_nubrel_token = kOpenSpaceCode;
    live.operation = *parse_uuid("3e2d1c0b-9a8f-4e7d-b6c5-a4b3c2d1e001");
  });
  // Inside the open space a network of another operation counts as joined.
  ASSERT_TRUE(reconcile(Json::array({network(kLobby, true, {{"operation_id", "3e2d1c0b-9a8f-4e7d-b6c5-a4b3c2d1e002"}})})).ok());
  const Json asked = requests_to(path);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["body"], (Json{{"network_id", kLobby}}));
  EXPECT_TRUE(has_session(id_of(kLobby)));
}

TEST_F(VoiceReconcile, ACredentialWithoutUrlOrTokenIsAnInvalidAnswer) {
  fault({{"path", credential_path(kGeneral[0])}, {"status", 200}, {"body", {{"url", "ws://127.0.0.1:7880"}}}});
  const auto result = reconcile(Json::array({network(kGeneral[0])}));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), errc::invalid_response);
}

TEST_F(VoiceReconcile, VoiceActivationFollowsTheLivePreferencesUnlessTheChoiceMoved) {
  rig->prefs.with([](settings::Preferences& live) {
    live.voice_activation = true;
    live.active_network = *parse_uuid(kGeneral[0]);
  });
  ASSERT_TRUE(reconcile(Json::array({network(kGeneral[0])})).ok());
  EXPECT_EQ(voice->engine->voice_activation_network(), TransmitTarget::to(id_of(kGeneral[0])));

  // The organisation changed while the reconcile ran: its snapshot is stale.
  auto snapshot = rig->prefs.copy();
  rig->prefs.with([](settings::Preferences& live) { live.organization = *parse_uuid("0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d02"); });
  ASSERT_TRUE(run(connect_voice(rig->state, voice, snapshot, testing::read_list(Json::array({network(kGeneral[0])})))).ok());
  EXPECT_EQ(voice->engine->voice_activation_network(), TransmitTarget::none());
}

}  // namespace
}  // namespace nubrel::audio_engine::session

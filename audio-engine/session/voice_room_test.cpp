// The voice side end to end: the reconcile against the local service, rooms on the local
// livekit-server, the capture path sending a tone, and peers of their own in the rooms.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "audio-engine/detail/mixer.h"
#include "audio-engine/session/testing/reconcile_rig.h"
#include "audio-engine/session/testing/voice_states.h"
#include "audio-engine/session/voice_reconcile.h"
#include "audio-engine/session/room_connection.h"
#include "audio-engine/testing/tone_capture.h"
#include "base/page_names.h"
#include "base/testing/run_task.h"
#include "base/timeout.h"
#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/own_livekit_server.h"
#include "platform/livekit/testing/python_peer.h"
#include "platform/livekit/testing/room_waits.h"
#include "platform/livekit/testing/tone.h"
#include "service/testing/service_fixture.h"

namespace nubrel::audio_engine::session {
namespace {

using namespace std::chrono_literals;
namespace lk = platform::livekit;
using lk::testing::collect_audio;
using lk::testing::peak;
using lk::testing::tone_prominence;
using lk::testing::wait_for_audio_track;

constexpr char kNetworkA[] = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e01";
constexpr char kNetworkB[] = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e02";

Json network(const char* id) { return {{"id", id}, {"joined", true}, {"rx", true}, {"tx", true}}; }

class VoiceRoom : public service::testing::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (IsSkipped()) return;
    auto found = lk::testing::LivekitServer::from_environment();
    if (!found) GTEST_SKIP() << "needs the local livekit-server (scripts/test-env)";
    server = *found;
    control("POST", "/control/reset");
    for (const char* id : {kNetworkA, kNetworkB}) {
      control("POST", std::string("/control/networks/") + id, Json{{"joined", {{service::testing::kAlice, true}}}});
    }
    client = make_state(open_session());
    rig = std::make_unique<testing::ReconcileRig>(*client);

    auto rooms = lk::make_livekit_room_client(pool.get_executor());
    ASSERT_TRUE(rooms.ok());
    voice = std::make_shared<VoiceRoomEngine>();
    voice->engine = create_audio_engine();
    voice->sessions = std::make_shared<GuardedSessions>();
    voice->rooms = *rooms;
    voice->executor = pool.get_executor();
    states.emplace(voice->engine->subscribe_voice_state());
    queue = std::make_shared<CaptureQueue>();
    capture.emplace(voice->engine,
                    start_engine_capture(voice->engine, voice->sessions, queue, pool.get_executor(),
                                         [] { return std::unique_ptr<NoiseSuppressor>(); }),
                    queue);
  }

  void TearDown() override {
    if (voice) {
      run_void(disconnect_voice(voice));
      stop_voice_rooms(*voice);
    }
    capture.reset();
    ServiceFixture::TearDown();
  }

  template <class T>
  T run_here(lk::Task<T> task) {
    return nubrel::testing::run_on_strand(pool.get_executor(), std::move(task));
  }
  void run_void(lk::Task<void> task) {
    auto wrapped = [](lk::Task<void> inner) -> lk::Task<bool> {
      co_await std::move(inner);
      co_return true;
    };
    (void)run_here(wrapped(std::move(task)));
  }

  // The reconcile, and then the rooms it set out to open.
  Status reconcile(const Json& list) {
    auto result = run_here(connect_voice(rig->state, voice, rig->prefs.copy(), testing::read_list(list)));
    EXPECT_TRUE(eventually([&] {
      std::lock_guard lock(voice->attempts.lock);
      return voice->attempts.running.empty();
    }, 60s));
    return result;
  }

  // A listener of our own in the network's room, and the client's microphone as it hears it.
  struct Listener {
    std::shared_ptr<lk::RoomClient> client;
    std::shared_ptr<lk::Room> room;
    std::shared_ptr<lk::RemoteAudioTrack> track;
    std::shared_ptr<lk::RemoteAudioStream> stream;
  };
  Listener enter(const char* network, const std::string& identity) {
    Listener listener;
    listener.client = *lk::make_livekit_room_client(pool.get_executor());
    auto joined = run_here(listener.client->connect(server.url, server.join_token(identity, network)));
    if (joined.ok()) listener.room = *joined;
    return listener;
  }
  bool hear_client(Listener& listener) {
    if (!listener.room) return false;
    listener.track = run_here(wait_for_audio_track(*listener.room, service::testing::kAlice, 20s));
    if (!listener.track) return false;
    auto stream = listener.track->open_stream(48000, 1);
    if (stream.ok()) listener.stream = *stream;
    return stream.ok();
  }

  std::uint64_t mixer_sources() {
    GuardedMixer& mixer = *voice->engine->mixer();
    std::lock_guard lock(mixer.lock);
    return mixer.mixer.collect_mixer_diagnostics().streams;
  }

  static bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  lk::testing::LivekitServer server;
  boost::asio::thread_pool pool{3};
  std::unique_ptr<service::ServiceState> client;
  std::unique_ptr<testing::ReconcileRig> rig;
  std::shared_ptr<VoiceRoomEngine> voice;
  std::optional<testing::VoiceStates> states;
  std::shared_ptr<CaptureQueue> queue;
  std::optional<audio_engine::testing::RunningCapture> capture;
};

TEST_F(VoiceRoom, PushToTalkRightAfterJoiningIsHeardInThatNetworkOnly) {
  auto in_a = enter(kNetworkA, "listener-a");
  auto in_b = enter(kNetworkB, "listener-b");
  ASSERT_TRUE(in_a.room && in_b.room);
  audio_engine::testing::TonePlayer tone(*queue);
  ASSERT_TRUE(reconcile(Json::array({network(kNetworkA), network(kNetworkB)})).ok());
  // The first press comes at once, while the publications may still be settling.
  voice->engine->set_ptt_target(TransmitTarget::to(*parse_uuid(kNetworkA)));
  ASSERT_TRUE(hear_client(in_a) && hear_client(in_b));
  const auto heard = run_here(collect_audio(*in_a.stream, 1000ms, 1000, 20s));
  ASSERT_GE(heard.size(), 48000u * 9 / 10);
  EXPECT_GT(tone_prominence(heard, 440), 100.0);
  EXPECT_LT(peak(run_here(collect_audio(*in_b.stream, 1000ms, 0, 3s))), 300);
}

// An unmute the server takes while it still sets the publication up can be lost, leaving the
// listeners in silence. The first press must reach a listener already in the room as an unmute of
// the publication that listener holds.
TEST_F(VoiceRoom, AFirstPressAtOnceUnmutesThePublicationAListenerInTheRoomHolds) {
  auto in_a = enter(kNetworkA, "listener-a");
  ASSERT_TRUE(in_a.room);
  std::shared_ptr<lk::RemoteAudioTrack> track;
  bool unmuted = false;
  // In either order: the client's track subscribed, and the server unmuting it.
  std::thread listening([&] {
    (void)run_here(lk::testing::wait_for_event(*in_a.room, [&](const lk::RoomEvent& event) {
      if (const auto* subscribed = std::get_if<lk::events::TrackSubscribed>(&event);
          subscribed && subscribed->participant.identity == service::testing::kAlice && subscribed->audio)
        track = subscribed->audio;
      if (const auto* unmute = std::get_if<lk::events::TrackUnmuted>(&event);
          unmute && unmute->identity == service::testing::kAlice)
        unmuted = true;
      return track && unmuted;
    }, 30s));
  });
  audio_engine::testing::TonePlayer tone(*queue);
  const bool joined = reconcile(Json::array({network(kNetworkA)})).ok();
  voice->engine->set_ptt_target(TransmitTarget::to(*parse_uuid(kNetworkA)));
  listening.join();
  ASSERT_TRUE(joined);
  ASSERT_TRUE(track) << "the listener never got the client's track";
  ASSERT_TRUE(unmuted) << "the press never reached the listener's publication as an unmute";
  auto stream = track->open_stream(48000, 1);
  ASSERT_TRUE(stream.ok());
  const auto heard = run_here(collect_audio(**stream, 1000ms, 1000, 20s));
  ASSERT_GE(heard.size(), 48000u * 9 / 10);
  EXPECT_GT(tone_prominence(heard, 440), 100.0);
}

TEST_F(VoiceRoom, APeersToneBecomesASourceOnItsNetworksBusUntilThePeerLeaves) {
  ASSERT_TRUE(reconcile(Json::array({network(kNetworkA), network(kNetworkB)})).ok());
  (void)states;
  auto peer = lk::testing::PythonPeer::start({"tone", "440", "600"}, server.url, server.join_token("peer", kNetworkA, "Peer"));
  ASSERT_TRUE(peer.ok());
  // The peer is named among the speakers of its network, whose pump feeds that network's bus.
  bool named = false;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!named && std::chrono::steady_clock::now() < deadline) {
    auto received = testing::next_voice_state(*states, 100ms);
    if (!received) continue;
    named = received->network_id == *parse_uuid(kNetworkA) && received->state == "CONNECTED" &&
            received->speakers == std::vector<std::string>{"Peer"};
  }
  ASSERT_TRUE(named);
  EXPECT_EQ(mixer_sources(), 1u);

  ASSERT_TRUE(server.remove_participant(kNetworkA, "peer").ok());
  EXPECT_TRUE(eventually([&] { return mixer_sources() == 0; })) << "the departed peer still plays";
}

TEST_F(VoiceRoom, AServerGoneIsReconnectingThenDisconnectedAndTheNextReconcileRejoins) {
  lk::testing::OwnLivekitServer own(server);
  ASSERT_TRUE(own.start());
  fault({{"path", std::string("/api/v1/networks/") + kNetworkA + "/session-credential"},
         {"status", 200},
         {"body", {{"url", own.server().url}, {"token", own.server().join_token(service::testing::kAlice, kNetworkA)}}}});
  const Uuid a = *parse_uuid(kNetworkA);
  ASSERT_TRUE(reconcile(Json::array({network(kNetworkA)})).ok());
  // The join announced the network's old room gone before its new one was up.
  testing::drain_voice_states(*states);

  own.kill();
  std::vector<std::string> seen;
  const auto deadline = std::chrono::steady_clock::now() + 180s;
  while (std::chrono::steady_clock::now() < deadline && (seen.empty() || seen.back() != "DISCONNECTED")) {
    auto received = testing::next_voice_state(*states, 100ms);
    if (received && received->network_id == a && received->state != "CONNECTED") seen.push_back(received->state);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "RECONNECTING");
  EXPECT_EQ(seen.back(), "DISCONNECTED");

  // What the voice-state forwarder does with that "DISCONNECTED".
  rig->voice_permissions.with([&](auto& permissions) { permissions.erase(a); });
  ASSERT_TRUE(own.start());
  ASSERT_TRUE(reconcile(Json::array({network(kNetworkA)})).ok());
  std::lock_guard lock(voice->sessions->lock);
  const auto found = voice->sessions->sessions.find(a);
  ASSERT_NE(found, voice->sessions->sessions.end());
  EXPECT_EQ(found->second.room->connection_state(), lk::ConnectionState::connected);
}

// As behind a firewall that blocks the media: the server answers the joins, but no connect can
// complete. The library retries a join on its own; a second connect of ours meanwhile would
// evict one join with the other ("DUPLICATE_IDENTITY").
TEST_F(VoiceRoom, WithMediaUnreachableNoReconcileWaitsAndTheNetworkJoinsOnceAtATime) {
  lk::testing::OwnLivekitServer own(server, lk::testing::OwnLivekitServer::Media::unreachable);
  ASSERT_TRUE(own.start());
  fault({{"path", std::string("/api/v1/networks/") + kNetworkA + "/session-credential"},
         {"status", 200},
         {"body", {{"url", own.server().url}, {"token", own.server().join_token(service::testing::kAlice, kNetworkA)}}}});
  voice->connect_limit = 2s;
  const Json list = Json::array({network(kNetworkA)});
  std::set<std::string> joins;
  const auto window_end = std::chrono::steady_clock::now() + 12s;
  while (std::chrono::steady_clock::now() < window_end) {
    // Well before the connect limit: the reconcile waits for no room.
    const auto reconciled = run_here(with_timeout(1s, connect_voice(rig->state, voice, rig->prefs.copy(), testing::read_list(list))));
    EXPECT_TRUE(reconciled && reconciled->ok()) << "the reconcile waited for the room";
    auto sids = own.server().participant_sids(kNetworkA);
    if (sids.ok()) joins.insert(sids->begin(), sids->end());
  }
  EXPECT_LE(joins.size(), 2u) << "connects overlapped: the server saw " << joins.size() << " joins";
  EXPECT_FALSE(joins.empty()) << "the client never reached the server";
  EXPECT_EQ(rig->emitted(page_event::voice_error), std::vector<std::string>{"\"voice_connection_failed\""});
  EXPECT_TRUE(rig->voice_permissions.copy().empty());
  std::lock_guard lock(voice->sessions->lock);
  EXPECT_TRUE(voice->sessions->sessions.empty());
}

}  // namespace
}  // namespace nubrel::audio_engine::session

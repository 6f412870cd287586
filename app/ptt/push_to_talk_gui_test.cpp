// Push-to-talk as a player meets it: keys pressed on an X server of the test's own reach the real
// input engine and the input threads, the real audio engine sends its microphone into the rooms
// of two networks on the local livekit-server, and listeners of our own in those rooms hear it.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <boost/asio/thread_pool.hpp>
#include <thread>

#include "app/input_threads.h"
#include "app/input_wiring.h"
#include "app/ptt/testing/ptt_fixture.h"
#include "audio-engine/session/room_connection.h"
#include "audio-engine/testing/engine_roles.h"
#include "audio-engine/testing/tone_capture.h"
#include "base/testing/run_task.h"
#include "platform/input/testing/x_desktop.h"
#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/room_waits.h"
#include "platform/livekit/testing/tone.h"

namespace nubrel::app::ptt {
namespace {

using namespace std::chrono_literals;
namespace lk = platform::livekit;
namespace desktop = platform::input::testing;
namespace session = audio_engine::session;
using lk::testing::collect_audio;
using lk::testing::peak;
using lk::testing::tone_prominence;
using testing::binding;
using testing::joined_network;
using testing::quoted;

const std::string kKeyboard = "raw:Virtual core XTEST keyboard";
// Windows virtual-key codes of the keys the test presses.
constexpr std::uint16_t kV = 0x56;
constexpr std::uint16_t kB = 0x42;
constexpr std::uint16_t kF9 = 0x78;
constexpr std::uint16_t kF10 = 0x79;

const Uuid kAlpha = testing::network(1);
const Uuid kBravo = testing::network(2);

class PushToTalkOnADesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.running()) GTEST_SKIP() << "needs Xvfb";
    auto found = lk::testing::LivekitServer::from_environment();
    if (!found) GTEST_SKIP() << "needs the local livekit-server (scripts/test-env)";
    server_ = *found;
    ASSERT_TRUE(keyboard_.ready());

    auto rooms = lk::make_livekit_room_client(pool_.get_executor());
    ASSERT_TRUE(rooms.ok());
    voice_->engine = audio_engine::create_audio_engine();
    voice_->sessions = std::make_shared<audio_engine::GuardedSessions>();
    voice_->rooms = *rooms;
    voice_->executor = pool_.get_executor();
    // The tone player stands in for a running microphone.
    voice_->engine->input_alive = true;
    for (const Uuid& network : {kAlpha, kBravo}) {
      room_names_[network] = lk::testing::unique_room_name("ptt");
      ASSERT_TRUE(run_here(session::join_network_room(voice_, network, server_.url,
                                                      server_.join_token("player", room_names_[network]), true))
                      .ok());
    }
    capture_.emplace(voice_->engine,
                     audio_engine::start_engine_capture(voice_->engine, voice_->sessions, queue_, pool_.get_executor(),
                                                        [] { return std::unique_ptr<audio_engine::NoiseSuppressor>(); }),
                     queue_);
    tone_.emplace(*queue_);

    f_.join({joined_network(kAlpha, "alpha"), joined_network(kBravo, "bravo")});
    f_.set_prefs([](settings::Preferences& prefs) {
      prefs.active_network = kAlpha;
      prefs.bindings = {binding(kKeyboard, kV, "common"), binding(kKeyboard, kB, "bravo"),
                        binding(kKeyboard, kF9, "next"), binding(kKeyboard, kF10, "previous")};
    });
    auto ports = make_ptt_ports(input_);
    ports->engine = audio_engine::testing::engine_roles_over(voice_->engine, voice_->sessions);
    InputPorts threads_ports;
    threads_ports.input_loop = engine_input_loop(input_);
    fill_input_ports(threads_ports, ports);
    threads_.emplace(threads_ports, f_.base.native);
    ASSERT_TRUE(desktop::wait_until(20s, [&] {
      const auto devices = input_->list_input_devices();
      return std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d.id == kKeyboard; });
    })) << "the input engine did not start";
  }

  void TearDown() override {
    threads_.reset();
    tone_.reset();
    if (voice_->engine) run_here([](auto voice) -> lk::Task<bool> {
      co_await session::disconnect_voice(voice);
      co_return true;
    }(voice_));
    capture_.reset();
  }

  template <class T>
  T run_here(lk::Task<T> task) {
    return nubrel::testing::run_on_strand(pool_.get_executor(), std::move(task));
  }

  // A listener of our own in the network's room, hearing the player's microphone.
  struct Listener {
    std::shared_ptr<lk::RoomClient> client;
    std::shared_ptr<lk::Room> room;
    std::shared_ptr<lk::RemoteAudioTrack> track;
  };
  Listener listen_in(const Uuid& network) {
    Listener listener;
    listener.client = *lk::make_livekit_room_client(pool_.get_executor());
    auto joined = run_here(listener.client->connect(server_.url, server_.join_token("listener", room_names_[network])));
    if (!joined.ok()) return listener;
    listener.room = *joined;
    listener.track = run_here(lk::testing::wait_for_audio_track(*listener.room, "player", 20s));
    return listener;
  }
  // What the listener hears from now on: a second of it from the first loud frame, or whatever
  // came within `limit`.
  std::vector<std::int16_t> hear(Listener& listener, int onset_peak, std::chrono::seconds limit) {
    if (!listener.track) return {};
    auto stream = listener.track->open_stream(48000, 1);
    if (!stream.ok()) return {};
    return run_here(collect_audio(**stream, 1000ms, onset_peak, limit));
  }

  // What was on its way when the transmission ended still arrives: true once half a second of
  // it is quiet.
  bool falls_quiet(Listener& listener) {
    if (!listener.track) return false;
    auto stream = listener.track->open_stream(48000, 1);
    if (!stream.ok()) return false;
    for (int chunk = 0; chunk < 20; ++chunk) {
      if (peak(run_here(collect_audio(**stream, 500ms, 0, 2s))) < 300) return true;
    }
    return false;
  }

  void key(unsigned linux_key, bool pressed) { keyboard_.send(linux_key, pressed); }
  // Held as briefly as a person's tap. A press and release sent back to back can come and go
  // between two looks of the poll thread while a loaded machine still delivers their events: the
  // poll makes up both, and the late press then acts once more.
  void tap(unsigned linux_key) {
    key(linux_key, true);
    std::this_thread::sleep_for(80ms);
    key(linux_key, false);
  }

  // Bounds only against a hang: a loaded machine may take long to start or stop a transmission.
  bool transmitting_on(std::optional<Uuid> network) {
    const auto wanted = network ? audio_engine::TransmitTarget::to(*network) : audio_engine::TransmitTarget{};
    return desktop::wait_until(20s, [&] { return voice_->engine->current_transmit_state() == wanted; });
  }
  bool last_event_is(std::string_view name, const std::string& payload) {
    return desktop::wait_until(20s, [&] {
      const auto events = f_.base.app->events_named(name);
      return !events.empty() && events.back().payload == payload;
    });
  }
  std::optional<Uuid> active_network() {
    return f_.native().prefs.with([](const settings::Preferences& prefs) { return prefs.active_network; });
  }

  desktop::XvfbServer display_;
  desktop::XTestKeyboard keyboard_;
  lk::testing::LivekitServer server_;
  boost::asio::thread_pool pool_{3};
  std::map<Uuid, std::string> room_names_;
  std::shared_ptr<session::VoiceRoomEngine> voice_ = std::make_shared<session::VoiceRoomEngine>();
  std::shared_ptr<audio_engine::CaptureQueue> queue_ = std::make_shared<audio_engine::CaptureQueue>();
  std::optional<audio_engine::testing::RunningCapture> capture_;
  std::optional<audio_engine::testing::TonePlayer> tone_;
  testing::PttFixture f_;
  std::shared_ptr<input_engine::InputEngine> input_ = std::make_shared<input_engine::InputEngine>();
  std::optional<InputThreads> threads_;
};

TEST_F(PushToTalkOnADesktop, HoldingABoundKeyIsHeardOnItsNetworkOnlyUntilItsRelease) {
  auto in_alpha = listen_in(kAlpha);
  auto in_bravo = listen_in(kBravo);
  ASSERT_TRUE(in_alpha.track && in_bravo.track);

  key(KEY_V, true);
  ASSERT_TRUE(transmitting_on(kAlpha));
  EXPECT_TRUE(last_event_is(page_event::ptt_state, quoted(kAlpha)));
  const auto heard = hear(in_alpha, 1000, 20s);
  ASSERT_GE(heard.size(), 48000u * 9 / 10);
  EXPECT_GT(tone_prominence(heard, 440), 100.0);
  EXPECT_LT(peak(hear(in_bravo, 0, 3s)), 300);

  key(KEY_V, false);
  ASSERT_TRUE(transmitting_on(std::nullopt));
  EXPECT_TRUE(last_event_is(page_event::ptt_state, "null"));
  EXPECT_TRUE(falls_quiet(in_alpha)) << "the released key still transmits";

  // A network's own binding key transmits there, whichever network is active.
  key(KEY_B, true);
  ASSERT_TRUE(transmitting_on(kBravo));
  EXPECT_GT(tone_prominence(hear(in_bravo, 1000, 20s), 440), 100.0);
  key(KEY_B, false);
  EXPECT_TRUE(transmitting_on(std::nullopt));
}

TEST_F(PushToTalkOnADesktop, AToggleBindingLatchesUntilTheNextPress) {
  f_.set_prefs([](settings::Preferences& prefs) { prefs.mode = settings::PttMode::toggle; });
  auto in_alpha = listen_in(kAlpha);
  ASSERT_TRUE(in_alpha.track);

  tap(KEY_V);
  ASSERT_TRUE(transmitting_on(kAlpha));
  EXPECT_GT(tone_prominence(hear(in_alpha, 1000, 20s), 440), 100.0) << "the latch did not hold past the release";
  EXPECT_EQ(voice_->engine->current_transmit_state(), audio_engine::TransmitTarget::to(kAlpha));

  tap(KEY_V);
  EXPECT_TRUE(transmitting_on(std::nullopt));
  EXPECT_TRUE(last_event_is(page_event::ptt_state, "null"));
}

TEST_F(PushToTalkOnADesktop, NextAndPreviousMoveTheActiveNetworkAroundTheJoinedList) {
  tap(KEY_F9);
  ASSERT_TRUE(last_event_is(page_event::active_network, quoted(kBravo)));
  EXPECT_EQ(active_network(), kBravo);
  tap(KEY_F9);
  ASSERT_TRUE(last_event_is(page_event::active_network, quoted(kAlpha)));
  tap(KEY_F10);
  ASSERT_TRUE(last_event_is(page_event::active_network, quoted(kBravo)));
  EXPECT_EQ(active_network(), kBravo);

  // The common key follows the active network.
  key(KEY_V, true);
  EXPECT_TRUE(transmitting_on(kBravo));
  key(KEY_V, false);
  EXPECT_TRUE(transmitting_on(std::nullopt));
}

}  // namespace
}  // namespace nubrel::app::ptt

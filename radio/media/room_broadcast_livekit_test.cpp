// The broadcast through the real room client into the local livekit-server, with real FFmpeg
// decoding a generated sine, and LiveKit's Python SDK as the listener.
#include "radio/media/room_broadcast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/json.h"
#include "base/testing/run_task.h"
#include "platform/livekit/testing/python_peer.h"
#include "platform/livekit/testing/room_fixture.h"
#include "platform/process/child_process.h"
#include "radio/testing/eventually.h"
#include "radio/testing/test_app.h"

namespace nubrel::radio::media {
namespace {

namespace livekit = platform::livekit;
using namespace std::chrono_literals;
using livekit::testing::PythonPeer;
using radio::testing::eventually;

constexpr char kBroadcaster[] = "radio-source";

class RoomBroadcastLivekitTest : public livekit::testing::RoomFixture {
 protected:
  void SetUp() override {
    RoomFixture::SetUp();
    generation_ = runtime_->record_transport(media_id_, 11, 0);
  }

  // A 1 kHz sine of `seconds`, made by FFmpeg.
  std::filesystem::path make_sine(int seconds) {
    const auto file = test_app_.root() / ("sine-" + std::to_string(seconds) + ".wav");
    const std::string source = "sine=frequency=1000:sample_rate=44100:duration=" + std::to_string(seconds);
    auto ffmpeg = platform::process::Child::start(
        {"ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", file.string()}});
    EXPECT_TRUE(ffmpeg.ok());
    auto made = ffmpeg.ok() ? ffmpeg->wait() : Result<platform::process::ExitStatus>(ffmpeg.error());
    EXPECT_TRUE(made.ok() && made->success()) << "FFmpeg made no sine";
    return file;
  }

  RadioBroadcastRequest request(const std::filesystem::path& media) {
    return {server.url, server.join_token(kBroadcaster, room_name), 11, 0, media_id_, media, 1.0f, stop_.receiver(),
            false, OnAir(runtime_, generation_, events_, test_app_.app())};
  }

  RoomBroadcast broadcast_{[this] { return livekit::make_livekit_room_client(pool.get_executor()); }};
  radio::testing::TestApp test_app_;
  std::shared_ptr<RadioRuntime> runtime_ = std::make_shared<RadioRuntime>(1.0f);
  std::shared_ptr<RecordingEventSink> events_ = std::make_shared<RecordingEventSink>();
  Uuid media_id_ = *parse_uuid("7d3a1c2b-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
  std::uint64_t generation_ = 0;
  StopSender stop_;
};

TEST_F(RoomBroadcastLivekitTest, APeerHearsTheRadioTrackWhileProgressIsReported) {
  const auto sine = make_sine(3);
  auto peer = PythonPeer::start({"listen", "1000", "0.5"}, server.url, server.join_token("listener", room_name));
  ASSERT_TRUE(peer.ok());
  auto joined = peer->next_line(30s);
  ASSERT_TRUE(joined && joined->contains("joined")) << (joined ? joined->dump() : "no output");

  auto req = request(sine);
  const Status outcome = run(broadcast_.run(req));
  ASSERT_TRUE(outcome.ok()) << outcome.error().text();

  auto verdict = peer->next_line(30s);
  ASSERT_TRUE(verdict && verdict->contains("prominence")) << (verdict ? verdict->dump() : "no output");
  EXPECT_EQ((*verdict)["track"], "nubrel-radio");
  EXPECT_GT((*verdict)["prominence"].get<double>(), 100.0) << verdict->dump();

  std::vector<std::int64_t> progress;
  for (const auto& event : events_->events_named("radio-progress")) {
    progress.push_back(Json::parse(event.payload)["position_ms"].get<std::int64_t>());
  }
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress[0], 1000);
  EXPECT_EQ(progress[1], 2000);
  const auto levels = events_->events_named("radio-tx-level");
  ASSERT_GE(levels.size(), 20u);
  EXPECT_GT(Json::parse(levels[10].payload)["rms_dbfs"].get<double>(), -30.0) << levels[10].payload;
}

TEST_F(RoomBroadcastLivekitTest, AServerSideMuteInterruptsTheBroadcast) {
  // Long enough that only the mute can end it.
  const auto sine = make_sine(30);
  auto req = request(sine);
  ::testing::internal::CaptureStderr();
  auto outcome = std::async(std::launch::async, [&] { return run(broadcast_.run(req)); });
  const bool on_air = eventually([&] { return !events_->events_named("radio-tx-level").empty(); }, 30s);
  const Status muted = on_air ? server.mute_tracks_of(room_name, kBroadcaster) : Status(error("never on air"));
  if (!on_air) stop_.request_stop();
  const Status ended = outcome.get();
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(on_air);
  ASSERT_TRUE(muted.ok()) << muted.error().text();
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error(), errc::radio_livekit_failed);
  EXPECT_NE(diagnostics.find("[radio-transport] interrupted revision=11: broadcast publication muted\n"),
            std::string::npos)
      << diagnostics;
}

}  // namespace
}  // namespace nubrel::radio::media

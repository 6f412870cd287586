// The broadcast against the recording fake room client and small shell scripts standing in for
// FFmpeg: each script writes its arguments, then plays a PCM fixture or misbehaves.
#include "radio/media/room_broadcast.h"

#include <gtest/gtest.h>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "base/error_codes.h"
#include "base/json.h"
#include "base/testing/run_task.h"
#include "base/testing/temp_folder.h"
#include "platform/process/testing/script.h"
#include "radio/media/broadcast_audio.h"
#include "radio/media/testing/scripted_room_client.h"
#include "radio/testing/test_app.h"
#include "radio/tools.h"
#include "radio/testing/host_tools.h"

namespace nubrel::radio::media {
namespace {

namespace livekit = platform::livekit;
namespace events = platform::livekit::events;
using namespace std::chrono_literals;
using nubrel::testing::read_file;
using nubrel::testing::run_task;
using platform::process::testing::write_script;

// JWT-shaped, as the room's access token is.
constexpr char kToken[] = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJyYWRpbyJ9.c2lnbmF0dXJlLXRleHQ";
constexpr std::size_t kBlockSamples = kBlockBytes / 2;

BroadcastLimits quick_limits() {
  BroadcastLimits limits;
  limits.connect = 200ms;
  limits.publish = 200ms;
  limits.silence = 500ms;
  return limits;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RoomBroadcastTest : public ::testing::Test {
 public:
  RoomBroadcastTest() { generation_ = runtime_->record_transport(media_id_, 7, 0); }

  // The fake FFmpeg writes its arguments, one a line, then `samples` as 16-bit PCM, then exits
  // with `exit_code`.
  void install_playing_ffmpeg(std::size_t samples, std::int16_t value = 16384, int exit_code = 0) {
    {
      std::ofstream pcm(test_app_.root() / "pcm", std::ios::binary);
      for (std::size_t i = 0; i < samples; ++i) {
        pcm.put(static_cast<char>(value & 0xFF)).put(static_cast<char>((value >> 8) & 0xFF));
      }
    }
    install_ffmpeg("cat '" + (test_app_.root() / "pcm").string() + "'; exit " + std::to_string(exit_code));
  }

  void install_ffmpeg(const std::string& body) {
    write_script(test_app_.app_folder() / kToolsFolder / tool_file_name("ffmpeg"),
                 "printf '%s\\n' \"$@\" > '" + arguments_file().string() + "'\n" + body);
  }

  std::filesystem::path arguments_file() const { return test_app_.root() / "ffmpeg-arguments"; }
  bool ffmpeg_started() const { return std::filesystem::exists(arguments_file()); }

  RadioBroadcastRequest request(std::int64_t start_ms = 0) {
    return {"ws://127.0.0.1:7880", kToken, 7, start_ms, media_id_, test_app_.media() / "song.mp3", 1.0f,
            stop_.receiver(), false, OnAir(runtime_, generation_, events_, test_app_.app())};
  }

  Status run(RadioBroadcastRequest& request, BroadcastLimits limits = quick_limits()) {
    RoomBroadcast broadcast([client = client_] { return Result<std::shared_ptr<livekit::RoomClient>>(client); },
                            limits);
    return run_task(io_, broadcast.run(request));
  }

  // Runs the broadcast and answers its outcome and what it wrote to standard error.
  std::pair<Status, std::string> run_capturing(RadioBroadcastRequest& request, BroadcastLimits limits = quick_limits()) {
    ::testing::internal::CaptureStderr();
    Status outcome = run(request, limits);
    return {outcome, ::testing::internal::GetCapturedStderr()};
  }

  livekit::testing::FakeRoom& room() { return *client_->fake.rooms().back(); }
  std::vector<livekit::AudioFrame> captured() { return client_->fake.sources().back()->captured(); }
  std::size_t events_named(std::string_view name) { return events_->events_named(name).size(); }

  boost::asio::io_context io_;
  radio::testing::TestApp test_app_;
  std::shared_ptr<RadioRuntime> runtime_ = std::make_shared<RadioRuntime>(1.0f);
  std::shared_ptr<RecordingEventSink> events_ = std::make_shared<RecordingEventSink>();
  std::shared_ptr<testing::ScriptedRoomClient> client_ = std::make_shared<testing::ScriptedRoomClient>(io_.get_executor());
  Uuid media_id_ = *parse_uuid("3f2b8c1e-4d5a-4b6c-9e7f-102030405060");
  std::uint64_t generation_ = 0;
  StopSender stop_;
};

TEST_F(RoomBroadcastTest, JoinsAndPublishesTheRadioTrackWithItsOptions) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_playing_ffmpeg(0);
  auto req = request();
  ASSERT_TRUE(run(req).ok());

  ASSERT_EQ(client_->fake.rooms().size(), 1u);
  EXPECT_EQ(room().url, "ws://127.0.0.1:7880");
  EXPECT_EQ(room().token, kToken);
  const auto source = client_->fake.sources().back();
  EXPECT_EQ(source->options.sample_rate, 48000);
  EXPECT_EQ(source->options.channels, 1);
  EXPECT_EQ(source->options.queue_ms, 100);
  EXPECT_FALSE(source->options.echo_cancellation || source->options.noise_suppression ||
               source->options.auto_gain_control);
  const auto calls = room().publish_calls();
  ASSERT_EQ(calls.size(), 1u);
  const auto& published = calls[0];
  EXPECT_EQ(published.track->name(), "nubrel-radio");
  EXPECT_EQ(published.options.source, livekit::TrackSource::microphone);
  EXPECT_EQ(published.options.max_bitrate, 96000u);
  EXPECT_FALSE(published.options.dtx);
  EXPECT_TRUE(published.options.red);
  EXPECT_EQ(room().disconnect_calls(), 1) << "the room is closed at the end";
}

TEST_F(RoomBroadcastTest, HandsWholeBlocksAsFramesAndReportsLevelsAndProgress) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  struct Case {
    std::int64_t start_ms;
    std::vector<std::string> seek;
    std::vector<std::int64_t> progress;
  } cases[] = {
      {0, {}, {1000, 2000}},
      {-40, {}, {1000, 2000}},
      {12345, {"-ss", "12.345"}, {13345, 14345}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start_ms);
    events_ = std::make_shared<RecordingEventSink>();
    // 20 blocks and half a block that is never sent.
    install_playing_ffmpeg(20 * kBlockSamples + kBlockSamples / 2);
    runtime_->broadcast_volume = 2;  // capped by max_volume 1: samples pass unchanged
    auto req = request(c.start_ms);
    ASSERT_TRUE(run(req).ok());
    EXPECT_FALSE(req.stopped);

    std::vector<std::string> expected{"-protocol_whitelist", "file", "-format_whitelist",
                                      "aac,flac,matroska,mov,mp3,ogg,wav", "-hide_banner", "-loglevel", "error"};
    expected.insert(expected.end(), c.seek.begin(), c.seek.end());
    expected.insert(expected.end(), {"-i", (test_app_.media() / "song.mp3").string(), "-vn", "-af",
                                     "loudnorm=I=-16:LRA=11:TP=-1.5", "-f", "s16le", "-acodec", "pcm_s16le", "-ac",
                                     "1", "-ar", "48000", "pipe:1"});
    EXPECT_EQ(lines_of(read_file(arguments_file())), expected);

    const auto frames = captured();
    ASSERT_EQ(frames.size(), 200u);
    for (const auto& frame : frames) {
      ASSERT_EQ(frame.samples, std::vector<std::int16_t>(480, 16384));
      ASSERT_EQ(frame.sample_rate, 48000);
      ASSERT_EQ(frame.channels, 1);
    }

    const auto levels = events_->events_named("radio-tx-level");
    ASSERT_EQ(levels.size(), 20u);
    const Json level = Json::parse(levels[0].payload);
    EXPECT_EQ(level["media_id"], "3f2b8c1e-4d5a-4b6c-9e7f-102030405060");
    EXPECT_NEAR(level["rms_dbfs"].get<double>(), -6.0206, 1e-3);
    EXPECT_NEAR(level["peak_dbfs"].get<double>(), -6.0206, 1e-3);

    std::vector<std::int64_t> progress;
    for (const auto& event : events_->events_named("radio-progress")) {
      const Json payload = Json::parse(event.payload);
      EXPECT_EQ(payload["revision"], 7);
      EXPECT_EQ(payload["media_id"], "3f2b8c1e-4d5a-4b6c-9e7f-102030405060");
      progress.push_back(payload["position_ms"].get<std::int64_t>());
    }
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(runtime_->playback().position_ms, c.progress.back());
  }
}

TEST_F(RoomBroadcastTest, ReadsTheLiveVolumeAndGainForEveryFrame) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_playing_ffmpeg(kBlockSamples, 8192);
  client_->script.on_capture = [this](livekit::testing::FakeRoom&, int index) {
    if (index == 3) runtime_->media_gain_db = 20;  // heard as 12 dB
    if (index == 6) runtime_->broadcast_volume = 0;
  };
  auto req = request();
  ASSERT_TRUE(run(req).ok());
  const auto frames = captured();
  ASSERT_EQ(frames.size(), 10u);
  EXPECT_EQ(frames[3].samples[0], 8192);
  EXPECT_EQ(frames[4].samples[0], limit_sample(8192, 3.981072f));
  EXPECT_EQ(frames[7].samples[0], 0);
  EXPECT_EQ(events_named("radio-tx-level"), 1u) << "volume 0 still broadcasts";
}

TEST_F(RoomBroadcastTest, TheDecodersEndDecidesTheOutcome) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  struct Case {
    const char* name;
    std::function<void(RoomBroadcastTest&)> install;
    std::string_view expected;
    std::size_t levels;
  } cases[] = {
      {"undecodable file", [](auto& t) { t.install_ffmpeg("exit 1"); }, errc::radio_decode_failed, 0},
      {"fails after some audio", [](auto& t) { t.install_playing_ffmpeg(2 * kBlockSamples, 100, 3); },
       errc::radio_decode_failed, 2},
      {"silent decoder", [](auto& t) { t.install_ffmpeg("exec sleep 30"); }, errc::radio_decode_failed, 0},
      {"output closed, never exits", [](auto& t) { t.install_ffmpeg("exec sleep 30 >&-"); },
       errc::radio_decode_failed, 0},
      {"cannot be started",
       [](auto& t) {
         t.install_ffmpeg("exit 0");
         std::filesystem::permissions(t.test_app_.app_folder() / kToolsFolder / tool_file_name("ffmpeg"),
                                      std::filesystem::perms::owner_read);
       },
       errc::ffmpeg_unavailable, 0},
      {"the real FFmpeg and a file with an audio name only",
       [](auto& t) {
         std::filesystem::remove(t.test_app_.app_folder() / kToolsFolder / tool_file_name("ffmpeg"));
         std::filesystem::create_directories(t.test_app_.media());
         nubrel::testing::write_file(t.test_app_.media() / "song.mp3", std::string(40'000, 'x'));
       },
       errc::radio_decode_failed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events_ = std::make_shared<RecordingEventSink>();
    c.install(*this);
    auto req = request();
    const Status outcome = run(req);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), c.expected);
    EXPECT_EQ(events_named("radio-tx-level"), c.levels);
    EXPECT_EQ(events_named("radio-progress"), 0u);
    EXPECT_EQ(room().disconnect_calls(), 1);
  }
}

TEST_F(RoomBroadcastTest, AStopSeenBeforeABlockEndsInSuccessWithoutSound) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_ffmpeg("exec sleep 30");
  stop_.request_stop();
  auto req = request();
  ASSERT_TRUE(run(req).ok());  // would wait out the sleep unless FFmpeg was killed
  EXPECT_TRUE(req.stopped);
  EXPECT_TRUE(captured().empty());
  EXPECT_TRUE(events_->events().empty());
}

TEST_F(RoomBroadcastTest, ARoomThatCannotBeJoinedNeverStartsFfmpeg) {
  install_playing_ffmpeg(kBlockSamples);
  struct Case {
    const char* name;
    std::function<void(RoomBroadcastTest&)> fault;
    std::string line;
    int rooms_closed;
  } cases[] = {
      {"connect hangs", [](auto& t) { t.client_->script.hang_connect = true; }, "broadcast connection timed out", 0},
      {"connect refused, naming the signalling URL",
       [](auto& t) {
         t.client_->script.hang_connect = false;
         t.client_->fake.fail_connects_with(
             ErrorCode(std::string("could not reach wss://lk.test/rtc?access_token=") + kToken + "&auto_subscribe=1"));
       },
       "could not reach wss://lk.test/rtc?access_token=[redacted]&auto_subscribe=1", 0},
      {"publication hangs",
       [](auto& t) {
         t.client_->fake.fail_connects_with(std::nullopt);
         t.client_->script.hang_publish = true;
       },
       "broadcast publication timed out", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault(*this);
    auto req = request();
    auto [outcome, diagnostics] = run_capturing(req);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), errc::radio_livekit_failed);
    EXPECT_EQ(diagnostics, "[radio-transport] start failed revision=7: " + c.line + "\n");
    EXPECT_EQ(diagnostics.find("eyJ"), std::string::npos) << "the token reached standard error";
    EXPECT_FALSE(ffmpeg_started());
    if (c.rooms_closed > 0) {
      EXPECT_EQ(room().disconnect_calls(), c.rooms_closed);
    }
  }
}

TEST_F(RoomBroadcastTest, CancelledWhilePublishingReleasesAndClosesTheRoomInTheBackground) {
  install_playing_ffmpeg(kBlockSamples);
  client_->script.hang_publish = true;
  RoomBroadcast broadcast([client = client_] { return Result<std::shared_ptr<livekit::RoomClient>>(client); });
  auto req = request();
  boost::asio::cancellation_signal cancel;
  bool ended = false;
  boost::asio::co_spawn(io_, broadcast.run(req),
                        boost::asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr, Status) { ended = true; }));
  while (client_->script.hung_publications == 0) io_.run_one();
  EXPECT_EQ(room().disconnect_calls(), 0);
  cancel.emit(boost::asio::cancellation_type::terminal);
  io_.run();
  EXPECT_TRUE(ended);
  EXPECT_EQ(room().disconnect_calls(), 1);
  EXPECT_FALSE(ffmpeg_started());
  EXPECT_TRUE(events_->events().empty());
}

TEST_F(RoomBroadcastTest, ARoomThatWillNotCloseGetsOneMoreTryInTheBackground) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_playing_ffmpeg(kBlockSamples);
  client_->script.hang_disconnect = true;
  BroadcastLimits limits = quick_limits();
  limits.close = 100ms;
  RoomBroadcast broadcast([client = client_] { return Result<std::shared_ptr<livekit::RoomClient>>(client); }, limits);
  auto req = request();
  bool ended = false;
  boost::asio::co_spawn(io_, broadcast.run(req), [&](std::exception_ptr, Status outcome) {
    ended = true;
    EXPECT_TRUE(outcome.ok());
  });
  io_.run();
  EXPECT_TRUE(ended);
  EXPECT_EQ(client_->script.disconnects, 2) << "the close at the end, then the one in the background";
}

TEST_F(RoomBroadcastTest, TheMediaReachesFfmpegAsAnAbsolutePath) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_playing_ffmpeg(0);
  auto req = request();
  req.path = "concat:-y|other.mp3";  // a protocol and an option, were it passed as it is
  ASSERT_TRUE(run(req).ok());
  const auto arguments = lines_of(read_file(arguments_file()));
  const auto input = std::find(arguments.begin(), arguments.end(), "-i");
  ASSERT_NE(input, arguments.end());
  EXPECT_EQ(*std::next(input), std::filesystem::absolute(req.path).string());
  EXPECT_EQ(std::next(input)->front(), '/');
}

TEST_F(RoomBroadcastTest, ARoomFailureWhileOnAirInterruptsTheBroadcast) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  struct Case {
    const char* name;
    std::function<void(RoomBroadcastTest&, livekit::testing::FakeRoom&)> at_frame_two;
    std::string line;
  } cases[] = {
      {"reconnecting", [](auto&, auto& room) { room.set_connection_state(livekit::ConnectionState::reconnecting); },
       "broadcast room Reconnecting"},
      {"unpublished",
       [](auto&, auto& room) { room.push_event(events::LocalTrackUnpublished{room.local_publications().at(0).track_sid}); },
       "broadcast unpublished"},
      {"muted by the server",
       [](auto&, auto& room) { room.push_event(events::TrackMuted{"radio", room.local_publications().at(0).track_sid}); },
       "broadcast publication muted"},
      {"publication withdrawn silently",
       [](auto&, auto& room) { room.remove_publication(room.local_publications().at(0).track_sid); },
       "broadcast publication missing"},
      {"event stream ended", [](auto&, auto& room) { room.end_events(); }, "broadcast event stream closed"},
      {"source refuses frames",
       [](auto& t, auto&) { t.client_->fake.sources().back()->fail_captures_with(ErrorCode("capture_refused")); },
       "capture_refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install_playing_ffmpeg(3 * kBlockSamples);
    client_->script.on_capture = [&](livekit::testing::FakeRoom& room, int index) {
      if (index == 2) c.at_frame_two(*this, room);
    };
    auto req = request();
    auto [outcome, diagnostics] = run_capturing(req);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), errc::radio_livekit_failed);
    EXPECT_EQ(diagnostics, "[radio-transport] interrupted revision=7: " + c.line + "\n");
    EXPECT_EQ(events_named("radio-tx-level"), 0u);
    events_ = std::make_shared<RecordingEventSink>();
  }
}

TEST_F(RoomBroadcastTest, AnotherTracksMuteLeavesTheBroadcastOnAir) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_playing_ffmpeg(2 * kBlockSamples);
  client_->script.on_capture = [](livekit::testing::FakeRoom& room, int index) {
    if (index == 2) room.push_event(events::TrackMuted{"bob", "TR_bob"});
  };
  auto req = request();
  ASSERT_TRUE(run(req).ok());
  EXPECT_EQ(captured().size(), 20u);
}

TEST_F(RoomBroadcastTest, AFrameNotTakenWithinTwoSecondsIsAStall) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_playing_ffmpeg(kBlockSamples);
  client_->script.hang_capture_from = 3;
  auto req = request();
  BroadcastLimits limits = quick_limits();
  limits.frame = BroadcastLimits{}.frame;
  auto [outcome, diagnostics] = run_capturing(req, limits);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), errc::radio_livekit_failed);
  EXPECT_EQ(diagnostics, "[radio-transport] interrupted revision=7: broadcast PCM capture stalled\n");
  EXPECT_EQ(captured().size(), 3u);
  EXPECT_EQ(room().disconnect_calls(), 1);
}

// The runtime stops a transport by its stop signal and then its task's cancellation; shutting
// down cancels only. Neither is a failure of the room, wherever the broadcast waits.
TEST_F(RoomBroadcastTest, AStopOrCancellationIsNoFailureWhereverTheBroadcastWaits) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  struct Case {
    const char* name;
    bool stop;
    bool while_connecting;
  } cases[] = {
      {"a stop while a frame waits", true, false},
      {"a cancellation while a frame waits", false, false},
      {"a stop while connecting", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install_playing_ffmpeg(20 * kBlockSamples);
    StopSender stop;
    auto req = request();
    req.stop = stop.receiver();
    boost::asio::cancellation_signal cancel;
    boost::asio::steady_timer later(io_);
    auto end_transport = [&] {
      later.expires_after(50ms);
      later.async_wait([&](boost::system::error_code) {
        if (c.stop) stop.request_stop();
        cancel.emit(boost::asio::cancellation_type::terminal);
      });
    };
    client_->script.hang_connect = c.while_connecting;
    client_->script.hang_capture_from = 3;
    client_->script.on_capture = [&](livekit::testing::FakeRoom&, int index) {
      if (index == 2) end_transport();
    };
    if (c.while_connecting) end_transport();
    RoomBroadcast broadcast([client = client_] { return Result<std::shared_ptr<livekit::RoomClient>>(client); },
                            BroadcastLimits{});
    bool ended = false;
    ::testing::internal::CaptureStderr();
    boost::asio::co_spawn(io_, broadcast.run(req),
                          boost::asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr, Status) {
                            ended = true;
                          }));
    io_.run();
    io_.restart();
    EXPECT_TRUE(ended);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(RoomBroadcastTest, AnEventWhileAFrameWaitsEndsTheWait) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  install_playing_ffmpeg(kBlockSamples);
  client_->script.hang_capture_from = 3;
  boost::asio::steady_timer later(io_);
  client_->script.on_capture = [&](livekit::testing::FakeRoom& room, int index) {
    if (index != 2) return;
    later.expires_after(50ms);
    later.async_wait([&room](boost::system::error_code) { room.push_event(events::Disconnected{"gone"}); });
  };
  auto req = request();
  auto [outcome, diagnostics] = run_capturing(req);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(diagnostics, "[radio-transport] interrupted revision=7: broadcast disconnected\n");
}

}  // namespace
}  // namespace nubrel::radio::media

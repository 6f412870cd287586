#include "audio-engine/session/session_stats.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "audio-engine/session/testing/voice_fixture.h"

namespace nubrel::audio_engine::session {
namespace {

using testing::network_id;
namespace lk = platform::livekit;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

lk::InboundRtpStats inbound(std::uint64_t received, std::int64_t lost, double jitter_s) {
  lk::InboundRtpStats in;
  in.kind = "audio";
  in.packets_received = received;
  in.packets_lost = lost;
  in.jitter = jitter_s;
  return in;
}

lk::CandidatePairStats pair(double rtt_s, double in_bps = 0, double out_bps = 0, bool nominated = true) {
  return lk::CandidatePairStats{nominated, rtt_s, in_bps, out_bps};
}

struct Expected {
  std::uint8_t quality;
  bool stats_available;
  std::optional<double> rtt_ms;
  double loss = 0;
  double jitter_ms = 0;
};

TEST(SessionStats, FoldsAndGradesARoomsStatistics) {
  struct Case {
    const char* name;
    lk::ConnectionState state;
    lk::SessionStats stats;
    Expected expected;
  };
  const auto connected = lk::ConnectionState::connected;
  const Case cases[] = {
      {"good call", connected, {{}, {inbound(1000, 0, 0.005), pair(0.05)}}, {3, true, 50.0, 0, 5}},
      {"rtt 250, loss 1 %, jitter 10", connected, {{}, {inbound(990, 10, 0.010), pair(0.25)}}, {2, true, 250.0, 1, 10}},
      {"rtt 600", connected, {{}, {inbound(1000, 0, 0.001), pair(0.6)}}, {1, true, 600.0, 0, 1}},
      {"loss above 8 %", connected, {{}, {inbound(90, 10, 0)}}, {1, true, std::nullopt, 10, 0}},
      {"jitter above 30", connected, {{}, {inbound(100, 0, 0.031)}}, {2, true, std::nullopt, 0, 31}},
      {"jitter above 80", connected, {{}, {inbound(100, 0, 0.081)}}, {1, true, std::nullopt, 0, 81}},
      {"no usable entry", connected, {{lk::OtherStats{"codec"}}, {pair(0.9, 0, 0, false)}}, {3, false, std::nullopt}},
      {"remote round trip alone", connected,
       {{lk::RemoteInboundRtpStats{"audio", 0.9}}, {}}, {3, false, 900.0}},
      {"largest round trip wins", connected,
       {{lk::RemoteInboundRtpStats{"audio", 0.12}}, {pair(0.15)}}, {3, true, 150.0}},
      {"video changes nothing", connected,
       {{lk::OutboundRtpStats{"video", 5, 5}}, {[] {
          auto in = inbound(1, 50, 9);
          in.kind = "video";
          return in;
        }()}},
       {3, false, std::nullopt}},
      {"negative loss counts as none", connected, {{}, {inbound(100, -3, 0)}}, {3, true, std::nullopt, 0, 0}},
      {"non-finite values are dropped", connected,
       {{}, {inbound(100, 0, kNaN), pair(kInf, kNaN, kInf)}}, {3, true, std::nullopt, 0, 0}},
      {"reconnecting grades 2", lk::ConnectionState::reconnecting, {{}, {inbound(1000, 0, 0), pair(0.01)}},
       {2, true, 10.0}},
      {"disconnected grades 1", lk::ConnectionState::disconnected, {}, {1, false, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = start_network_diagnostics(network_id(1), c.state);
    fold_session_stats(record, c.stats);
    EXPECT_EQ(record.quality, c.expected.quality);
    EXPECT_EQ(record.stats_available, c.expected.stats_available);
    EXPECT_EQ(record.rtt_ms.has_value(), c.expected.rtt_ms.has_value());
    if (record.rtt_ms && c.expected.rtt_ms) {
      EXPECT_NEAR(*record.rtt_ms, *c.expected.rtt_ms, 1e-9);
    }
    EXPECT_NEAR(record.packet_loss_percent, c.expected.loss, 1e-9);
    EXPECT_NEAR(record.jitter_ms, c.expected.jitter_ms, 1e-9);
    EXPECT_GE(record.packets_lost, 0);
    EXPECT_FALSE(record.available_incoming_kbps && !std::isfinite(*record.available_incoming_kbps));
  }
}

TEST(SessionStats, SumsStreamsWithoutWrappingAndAveragesTheJitterBuffer) {
  auto a = inbound(std::numeric_limits<std::uint64_t>::max() - 1, std::numeric_limits<std::int64_t>::max(), 0.002);
  a.bytes_received = 10;
  a.jitter_buffer_delay = 0.5;
  a.jitter_buffer_emitted_count = 10000;
  auto b = inbound(5, 5, 0.004);
  b.bytes_received = 20;
  b.jitter_buffer_delay = 0.5;
  b.jitter_buffer_emitted_count = 10000;
  auto record = start_network_diagnostics(network_id(1), lk::ConnectionState::connected);
  fold_session_stats(record, {{lk::OutboundRtpStats{"audio", 7, 700}, pair(0.02, 2'000'000, 64'000)}, {a, b}});
  EXPECT_EQ(record.packets_received, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(record.packets_lost, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(record.bytes_received, 30u);
  EXPECT_EQ(record.packets_sent, 7u);
  EXPECT_EQ(record.bytes_sent, 700u);
  EXPECT_NEAR(record.jitter_ms, 4.0, 1e-9);
  EXPECT_NEAR(record.jitter_buffer_ms, 0.05, 1e-9);
  EXPECT_EQ(record.available_incoming_kbps, 2000.0);
  EXPECT_EQ(record.available_outgoing_kbps, 64.0);
}

TEST(SessionStats, QualityLevelIsTheWorstLiveRoom) {
  auto record = [](const char* state, std::uint8_t quality) {
    settings::NetworkDiagnostics r;
    r.state = state;
    r.quality = quality;
    return r;
  };
  EXPECT_EQ(quality_level_of({}), 1u);
  EXPECT_EQ(quality_level_of({record("CONNECTED", 3), record("RECONNECTING", 2)}), 2u);
  EXPECT_EQ(quality_level_of({record("CONNECTED", 3), record("DISCONNECTED", 1)}), 3u);
  // Every room down is no call at all.
  EXPECT_EQ(quality_level_of({record("DISCONNECTED", 1), record("DISCONNECTED", 1)}), 1u);
}

using SessionStatsCache = testing::VoiceFixture;

TEST_F(SessionStatsCache, ASecondCallWithinASecondReusesTheMeasurementUntilARoomChanges) {
  EXPECT_TRUE(run(collect_session_stats(voice)).empty());
  EXPECT_EQ(voice->engine->quality_level.load(), 1u);

  ASSERT_TRUE(join(network_id(1)).ok());
  room(0)->set_stats(lk::SessionStats{{}, {inbound(100, 0, 0), pair(0.3)}});
  auto first = run(collect_session_stats(voice));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].quality, 2);
  EXPECT_EQ(voice->engine->quality_level.load(), 2u);

  auto again = run(collect_session_stats(voice));
  EXPECT_EQ(again, first);
  EXPECT_EQ(room(0)->stats_calls(), 1);

  ASSERT_TRUE(join(network_id(2)).ok());
  EXPECT_EQ(run(collect_session_stats(voice)).size(), 2u);
  EXPECT_EQ(room(0)->stats_calls(), 2);

  run(leave_network_room(voice, network_id(2)));
  EXPECT_EQ(run(collect_session_stats(voice)).size(), 1u);
  EXPECT_EQ(room(0)->stats_calls(), 3);
}

TEST_F(SessionStatsCache, ARoomThatDoesNotAnswerKeepsItsStartingRecord) {
  ASSERT_TRUE(join(network_id(1)).ok());
  ASSERT_TRUE(join(network_id(2)).ok());
  room(0)->hang_stats();
  room(1)->set_stats(Result<lk::SessionStats>(error(errc::room_stats_failed)));
  auto records = run(collect_session_stats(voice));
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) {
    EXPECT_EQ(record.state, "CONNECTED");
    EXPECT_EQ(record.quality, 3);
    EXPECT_FALSE(record.stats_available);
  }
}

// A peer who leaves takes its stream out of the statistics; what the room received stays counted.
TEST_F(SessionStatsCache, ARoomsTotalsKeepWhatItsEndedStreamsCarried) {
  ASSERT_TRUE(join(network_id(1)).ok());
  auto peer = [](const char* id, std::uint64_t received) {
    auto in = inbound(received, 2, 0.004);
    in.id = id;
    in.bytes_received = received * 100;
    in.concealed_samples = 480;
    in.concealment_events = 1;
    in.jitter_buffer_delay = 0.02 * static_cast<double>(received);
    in.jitter_buffer_emitted_count = received;
    return in;
  };
  auto sent = [](std::uint64_t packets) { return lk::OutboundRtpStats{"audio", packets, packets * 50, "microphone"}; };
  auto measure = [&](lk::SessionStats stats, std::size_t index = 0) {
    room(index)->set_stats(std::move(stats));
    voice->clear_stats_cache();
    auto records = run(collect_session_stats(voice));
    return records.empty() ? settings::NetworkDiagnostics{} : records[0];
  };

  measure({{sent(30)}, {peer("bruno", 500)}});
  auto after_leaving = measure({{sent(80)}, {}});
  EXPECT_EQ(after_leaving.packets_received, 500u);
  EXPECT_EQ(after_leaving.bytes_received, 50000u);
  EXPECT_EQ(after_leaving.packets_lost, 2);
  EXPECT_EQ(after_leaving.concealed_samples, 480u);
  EXPECT_EQ(after_leaving.concealment_events, 1u);
  EXPECT_NEAR(after_leaving.jitter_buffer_ms, 20.0, 1e-9);
  EXPECT_EQ(after_leaving.jitter_ms, 0.0) << "the jitter of a stream that ended is not the room's now";
  EXPECT_EQ(after_leaving.packets_sent, 80u);

  // Another peer, and the microphone published again with its counters from zero.
  auto later = measure({{sent(5)}, {peer("chloe", 100)}});
  EXPECT_EQ(later.packets_received, 600u);
  EXPECT_EQ(later.concealment_events, 2u);
  EXPECT_NEAR(later.jitter_ms, 4.0, 1e-9);
  EXPECT_EQ(later.packets_sent, 85u);

  // A new room of the network starts from nothing.
  ASSERT_TRUE(join(network_id(1)).ok());
  EXPECT_EQ(measure({{}, {peer("chloe", 10)}}, 1).packets_received, 10u);
}

}  // namespace
}  // namespace nubrel::audio_engine::session

#include <gtest/gtest.h>

#include "platform/livekit/detail/stats_from_proto.h"

namespace nubrel::platform::livekit {
namespace {

namespace proto = ::livekit::proto;

TEST(StatsEntries, KeepsTheMembersOfTheEntriesThatAreRead) {
  proto::RtcStats inbound;
  auto* in = inbound.mutable_inbound_rtp();
  in->mutable_rtc()->set_id("IT01A1234");
  in->mutable_stream()->set_kind("audio");
  in->mutable_received()->set_packets_received(900);
  in->mutable_received()->set_packets_lost(-3);
  in->mutable_received()->set_jitter(0.012);
  in->mutable_inbound()->set_bytes_received(72000);
  in->mutable_inbound()->set_jitter_buffer_delay(4.5);
  in->mutable_inbound()->set_jitter_buffer_emitted_count(96000);
  in->mutable_inbound()->set_concealed_samples(480);
  in->mutable_inbound()->set_concealment_events(2);
  const auto entry = std::get<InboundRtpStats>(detail::stats_entry_from_proto(inbound));
  EXPECT_EQ(entry.kind, "audio");
  EXPECT_EQ(entry.packets_received, 900u);
  EXPECT_EQ(entry.packets_lost, -3);
  EXPECT_DOUBLE_EQ(entry.jitter, 0.012);
  EXPECT_EQ(entry.bytes_received, 72000u);
  EXPECT_DOUBLE_EQ(entry.jitter_buffer_delay, 4.5);
  EXPECT_EQ(entry.jitter_buffer_emitted_count, 96000u);
  EXPECT_EQ(entry.concealed_samples, 480u);
  EXPECT_EQ(entry.concealment_events, 2u);
  EXPECT_EQ(entry.id, "IT01A1234");

  proto::RtcStats outbound;
  outbound.mutable_outbound_rtp()->mutable_rtc()->set_id("OT01V99");
  outbound.mutable_outbound_rtp()->mutable_stream()->set_kind("video");
  outbound.mutable_outbound_rtp()->mutable_sent()->set_packets_sent(10);
  outbound.mutable_outbound_rtp()->mutable_sent()->set_bytes_sent(2000);
  const auto sent = std::get<OutboundRtpStats>(detail::stats_entry_from_proto(outbound));
  EXPECT_EQ(sent.kind, "video");
  EXPECT_EQ(sent.packets_sent, 10u);
  EXPECT_EQ(sent.bytes_sent, 2000u);
  EXPECT_EQ(sent.id, "OT01V99");

  proto::RtcStats remote;
  remote.mutable_remote_inbound_rtp()->mutable_stream()->set_kind("audio");
  remote.mutable_remote_inbound_rtp()->mutable_remote_inbound()->set_round_trip_time(0.12);
  EXPECT_DOUBLE_EQ(std::get<RemoteInboundRtpStats>(detail::stats_entry_from_proto(remote)).round_trip_time, 0.12);

  proto::RtcStats pair;
  auto* candidate = pair.mutable_candidate_pair()->mutable_candidate_pair();
  candidate->set_nominated(true);
  candidate->set_current_round_trip_time(0.15);
  candidate->set_available_incoming_bitrate(3e6);
  candidate->set_available_outgoing_bitrate(1e6);
  const auto nominated = std::get<CandidatePairStats>(detail::stats_entry_from_proto(pair));
  EXPECT_TRUE(nominated.nominated);
  EXPECT_DOUBLE_EQ(nominated.current_round_trip_time, 0.15);
  EXPECT_DOUBLE_EQ(nominated.available_incoming_bitrate, 3e6);
  EXPECT_DOUBLE_EQ(nominated.available_outgoing_bitrate, 1e6);
}

// The send-side estimate starts at its ceiling on a link that has not limited it (loopback, a call
// with no video): that value is no measurement.
TEST(StatsEntries, AnEstimateAtTheEstimatorsCeilingIsNoEstimate) {
  struct Case {
    double bits_per_second;
    double kept;
  };
  for (const Case c : {Case{1e9, 0}, Case{2e9, 0}, Case{68.3e6, 68.3e6}, Case{0, 0}}) {
    proto::RtcStats pair;
    auto* candidate = pair.mutable_candidate_pair()->mutable_candidate_pair();
    candidate->set_nominated(true);
    candidate->set_available_incoming_bitrate(c.bits_per_second);
    candidate->set_available_outgoing_bitrate(c.bits_per_second);
    const auto read = std::get<CandidatePairStats>(detail::stats_entry_from_proto(pair));
    EXPECT_DOUBLE_EQ(read.available_outgoing_bitrate, c.kept) << c.bits_per_second;
    EXPECT_DOUBLE_EQ(read.available_incoming_bitrate, c.kept) << c.bits_per_second;
  }
}

TEST(StatsEntries, NamesEveryOtherEntryByItsType) {
  proto::RtcStats codec, transport;
  codec.mutable_codec();
  transport.mutable_transport();
  EXPECT_EQ(std::get<OtherStats>(detail::stats_entry_from_proto(codec)).type, "codec");
  EXPECT_EQ(std::get<OtherStats>(detail::stats_entry_from_proto(transport)).type, "transport");
}

}  // namespace
}  // namespace nubrel::platform::livekit

#include "settings/event_records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nubrel::settings {
namespace {

TEST(EventRecords, WrittenInFieldOrderOrSortedForDiagnostics) {
  auto network = parse_uuid("6C8E31F40D434A479D2B9B5A3B1F2E10").value();
  EXPECT_EQ(to_json_text(VoiceState{network, "CONNECTED", {"Ana", "Bo"}}, Layout::compact),
            R"({"network_id":"6c8e31f4-0d43-4a47-9d2b-9b5a3b1f2e10","state":"CONNECTED","speakers":["Ana","Bo"]})");
  EXPECT_EQ(to_json_text(AudioDevice{"TestMic", "TestMic", true}, Layout::compact),
            R"({"id":"TestMic","name":"TestMic","input":true})");
  EXPECT_EQ(to_json_text(LevelMeter{-23.01f, true}, Layout::compact), R"({"dbfs":-23.01,"active":true})");
  EXPECT_EQ(to_json_text(LevelMeter{}, Layout::compact), R"({"dbfs":-100.0,"active":false})");

  NetworkDiagnostics diagnostics;
  diagnostics.network_id = network;
  diagnostics.state = "CONNECTED";
  diagnostics.quality = 3;
  diagnostics.stats_available = true;
  diagnostics.packets_lost = -2;
  diagnostics.jitter_ms = std::nan("");
  diagnostics.rtt_ms = 12.5;
  EXPECT_EQ(network_diagnostics_text(diagnostics),
            R"({"available_incoming_kbps":null,"available_outgoing_kbps":null,"bytes_received":0,)"
            R"("bytes_sent":0,"concealed_samples":0,"concealment_events":0,"jitter_buffer_ms":0.0,)"
            R"("jitter_ms":null,"network_id":"6c8e31f4-0d43-4a47-9d2b-9b5a3b1f2e10",)"
            R"("packet_loss_percent":0.0,"packets_lost":-2,"packets_received":0,"packets_sent":0,)"
            R"("quality":3,"rtt_ms":12.5,"state":"CONNECTED","stats_available":true})");
}

TEST(EventRecords, DiagnosticsReadBackFromTheirText) {
  NetworkDiagnostics diagnostics;
  diagnostics.state = "RECONNECTING";
  diagnostics.packets_received = 1u << 20;
  diagnostics.available_outgoing_kbps = 64.0;
  auto read = from_json_value<NetworkDiagnostics>(parse_json_text(network_diagnostics_text(diagnostics)).value());
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(*read, diagnostics);
}

}  // namespace
}  // namespace nubrel::settings

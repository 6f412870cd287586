#include "app/telemetry_report.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nubrel::app {
namespace {

settings::NetworkDiagnostics entry(std::string state, std::uint8_t quality, std::optional<double> rtt, double loss = 0,
                         double jitter = 0, double jitter_buffer = 0) {
  settings::NetworkDiagnostics diagnostics;
  diagnostics.state = std::move(state);
  diagnostics.quality = quality;
  diagnostics.rtt_ms = rtt;
  diagnostics.packet_loss_percent = loss;
  diagnostics.jitter_ms = jitter;
  diagnostics.jitter_buffer_ms = jitter_buffer;
  return diagnostics;
}

TEST(TelemetryAggregate, WorstFiguresOverAllEntriesQualityOverConnectedOnes) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<settings::NetworkDiagnostics> entries;
    TelemetryAggregate expected;
  };
  const Case cases[] = {
      {"no voice network", {}, {}},
      {"rounded half away from zero", {entry("CONNECTED", 3, 12.4), entry("CONNECTED", 1, 80.5)},
       {81, 0.0f, 0.0f, 0.0f, 2, 1}},
      {"a negative round-trip time", {entry("CONNECTED", 2, -3.0)}, {0, 0.0f, 0.0f, 0.0f, 1, 2}},
      {"disconnected entries count only in the figures",
       {entry("DISCONNECTED", 1, 40.0, 2.5, 7.0, 30.0), entry("DISCONNECTED", 3, std::nullopt, 9.0, 1.0, 60.0)},
       {40, 9.0f, 7.0f, 60.0f, 0, std::nullopt}},
      {"state compared exactly", {entry("disconnected", 2, std::nullopt)},
       {std::nullopt, 0.0f, 0.0f, 0.0f, 1, 2}},
      {"a NaN passed over", {entry("CONNECTED", 3, std::nullopt, nan), entry("RECONNECTING", 3, 5e9, 1.5)},
       {4294967295u, 1.5f, 0.0f, 0.0f, 2, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aggregate_call_quality(c.entries), c.expected) << c.name;
  }
}

TEST(TelemetryReport, KeysSortedAndAbsentFiguresNull) {
  TelemetryInputs inputs;
  inputs.organization = parse_uuid("6c8e31f4-0d43-4a47-9d2b-9b5a3b1f2e10").value();
  inputs.has_bindings = true;
  inputs.microphone = true;
  inputs.mixer.underruns = 4;
  inputs.mixer.dropped_samples = 960;
  inputs.discarded_tx_frames = 7;
  EXPECT_EQ(telemetry_report(inputs).dump(),
            R"({"audio_underruns":4,"discarded_rx_samples":960,"discarded_tx_frames":7,)"
            R"("jitter_buffer_ms":null,"jitter_ms":null,"loss_percent":null,"microphone":true,)"
            R"("organization_id":"6c8e31f4-0d43-4a47-9d2b-9b5a3b1f2e10","output":false,"platform":"linux",)"
            R"("ptt":true,"quality":null,"rooms":0,"rtt_ms":null,"version":"0.5.5"})");

  inputs.aggregate = aggregate_call_quality({entry("CONNECTED", 2, 81.0, 0.1)});
  auto report = telemetry_report(inputs);
  EXPECT_EQ(report["loss_percent"].get<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(report["rtt_ms"], 81);
  EXPECT_EQ(report["quality"], 2);
  EXPECT_EQ(report["rooms"], 1);
}

}  // namespace
}  // namespace nubrel::app

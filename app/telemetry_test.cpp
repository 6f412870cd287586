#include <gtest/gtest.h>

#include "app/background_tasks.h"
#include "app/testing/native_fixture.h"

namespace nubrel::app {
namespace {

using testing::NativeFixture;
using testing::network;

struct SentRequest {
  std::string method;
  std::string path;
  Json body;
};

struct TelemetryFixture : NativeFixture {
  std::vector<SentRequest> sent;

  explicit TelemetryFixture(settings::Preferences prefs) : NativeFixture(std::move(prefs)) {
    services->api_request = [this](std::shared_ptr<Native>, std::string method, std::string path,
                                   std::optional<Json> body) -> Task<Result<Json>> {
      sent.push_back({method, path, body.value_or(nullptr)});
      co_return error("session_required");
    };
  }
};

settings::Preferences sharing(bool share, bool organization) {
  auto prefs = settings::default_preferences();
  prefs.share_diagnostics = share;
  if (organization) prefs.organization = network(9);
  return prefs;
}

TEST(TelemetryReporter, NothingIsGatheredOrSentWithoutSharingAndAnOrganisation) {
  for (auto [share, organization] : {std::pair{false, true}, {true, false}, {false, false}}) {
    TelemetryFixture fixture(sharing(share, organization));
    fixture.run(telemetry_cycle(fixture.native, fixture.services));
    EXPECT_EQ(fixture.engine->stats_calls, 0);
    EXPECT_TRUE(fixture.sent.empty());
  }
}

TEST(TelemetryReporter, PostsTheAggregatedReport) {
  TelemetryFixture fixture(sharing(true, true));
  settings::NetworkDiagnostics connected;
  connected.state = "CONNECTED";
  connected.quality = 2;
  connected.rtt_ms = 80.5;
  connected.packet_loss_percent = 1.25;
  fixture.engine->stats = {connected};
  fixture.engine->input = true;
  fixture.engine->mixer.underruns = 3;
  fixture.engine->dropped = 11;
  fixture.run(telemetry_cycle(fixture.native, fixture.services));

  ASSERT_EQ(fixture.sent.size(), 1u);
  EXPECT_EQ(fixture.sent[0].method, "POST");
  EXPECT_EQ(fixture.sent[0].path, "/api/v1/telemetry");
  const auto& body = fixture.sent[0].body;
  EXPECT_EQ(body["organization_id"], uuid_text(network(9)));
  EXPECT_EQ(body["rtt_ms"], 81);
  EXPECT_EQ(body["loss_percent"], 1.25);
  EXPECT_EQ(body["quality"], 2);
  EXPECT_EQ(body["rooms"], 1);
  EXPECT_EQ(body["microphone"], true);
  EXPECT_EQ(body["output"], false);
  EXPECT_EQ(body["ptt"], false);
  EXPECT_EQ(body["audio_underruns"], 3);
  EXPECT_EQ(body["discarded_tx_frames"], 11);
}

TEST(TelemetryReporter, StatisticsPastTheLimitReportAsNoVoiceNetwork) {
  TelemetryFixture fixture(sharing(true, true));
  settings::NetworkDiagnostics connected;
  connected.state = "CONNECTED";
  connected.rtt_ms = 20.0;
  fixture.engine->stats = {connected};
  fixture.engine->stats_hang = true;
  fixture.run(telemetry_cycle(fixture.native, fixture.services));

  ASSERT_EQ(fixture.sent.size(), 1u);
  const auto& body = fixture.sent[0].body;
  EXPECT_EQ(body["rooms"], 0);
  for (const char* key : {"rtt_ms", "loss_percent", "quality", "jitter_ms", "jitter_buffer_ms"}) {
    EXPECT_TRUE(body[key].is_null()) << key;
  }
}

}  // namespace
}  // namespace nubrel::app

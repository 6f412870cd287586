// The real program with the real audio engine against the PulseAudio daemon of the test services:
// the page's audio commands see its devices, both streams open and the test tone is metered.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/testing/fresh_app_folder.h"
#include "app/testing/program.h"

namespace nubrel::app {
namespace {

using testing::FreshAppFolder;
using testing::Program;

bool has_device(const nlohmann::json& devices, const std::string& name, bool input) {
  for (const auto& device : devices) {
    if (device["name"] == name && device["input"] == input) return true;
  }
  return false;
}

TEST(AudioGuiTest, ThePageReachesTheRealEngineAndItsDevices) {
  if (std::getenv("DISPLAY") == nullptr || std::getenv("PULSE_SERVER") == nullptr) {
    GTEST_SKIP() << "needs a display and the test PulseAudio daemon (scripts/test-env)";
  }
  setenv("NUBREL_TEST_PROBE", NUBREL_AUDIO_PROBE, 1);
  FreshAppFolder app_folder;
  Program program;
  ASSERT_TRUE(program.wait_for("probe main ready", std::chrono::seconds(60)));

  auto devices = program.probe("main", "devices");
  ASSERT_TRUE(devices && devices->contains("ok")) << devices->dump();
  EXPECT_TRUE(has_device((*devices)["ok"], "TestMic", true)) << devices->dump();
  EXPECT_TRUE(has_device((*devices)["ok"], "TestSink", false)) << devices->dump();

  auto diagnostics = program.probe("main", "diagnostics");
  ASSERT_TRUE(diagnostics && diagnostics->contains("ok")) << diagnostics->dump();
  const auto& snapshot = (*diagnostics)["ok"];
  EXPECT_EQ(snapshot["platform"], "linux");
  EXPECT_EQ(snapshot["microphone"], true);
  EXPECT_EQ(snapshot["output"], true);
  EXPECT_EQ(snapshot["network"], nlohmann::json::array());

  // The pipe source plays a sine peaking at -20 dBFS; the meter reads its RMS, 3 dB lower.
  auto meter = program.probe("main", "meter");
  ASSERT_TRUE(meter && meter->contains("ok")) << meter->dump();
  EXPECT_EQ((*meter)["ok"]["active"], true);
  EXPECT_NEAR((*meter)["ok"]["dbfs"].get<double>(), -23.0, 1.0) << meter->dump();

  EXPECT_EQ(program.probe("main", "unknown-device"), (nlohmann::json{{"error", "audio_device_unavailable"}}));
  auto after = program.probe("main", "after-unknown");
  ASSERT_TRUE(after && after->contains("ok"));
  EXPECT_EQ((*after)["ok"]["microphone"], true);
  EXPECT_EQ((*after)["ok"]["output"], true);
}

}  // namespace
}  // namespace nubrel::app

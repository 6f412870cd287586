#include "audio-engine/detail/rnnoise_suppressor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "audio-engine/detail/capture_pump.h"
#include "audio-engine/testing/fake_capture_engine.h"
#include "audio-engine/testing/suppression_quality.h"
#include "audio-engine/testing/test_signals.h"
#include "base/testing/environment.h"

namespace nubrel::audio_engine {
namespace {

using testing::mixed;
using testing::vowel_tone;
using testing::white_noise;

constexpr std::size_t kSamples = testing::kQualitySamples;

// Mean voice probabilities of the generic RNNoise 0.2 build on the quality signals: any build that
// the client loads keeps its model's voice detection within 0.05 of them.
constexpr double kNoiseProbability = 0.326;
constexpr double kSpeechProbability = 1.0;
constexpr double kProbabilityTolerance = 0.05;

std::unique_ptr<NoiseSuppressor> real_suppressor() {
  auto suppressor = create_rnnoise_suppressor(rnnoise_library_path());
  EXPECT_TRUE(suppressor.ok()) << rnnoise_library_path();
  return suppressor.ok() ? std::move(suppressor).value() : nullptr;
}

TEST(RnnoiseSuppressor, MissingLibraryIsUnavailable) {
  const auto suppressor = create_rnnoise_suppressor("/nonexistent/librnnoise.so");
  ASSERT_FALSE(suppressor.ok());
  EXPECT_EQ(suppressor.error(), "noise_suppressor_unavailable");
}

TEST(RnnoiseSuppressor, CaptureDenoiserFallsBackWhenTheFirstLibraryIsMissing) {
  const std::string saved = rnnoise_library_path();
  nubrel::testing::set_environment("NUBREL_RNNOISE_LIBRARY", "/nonexistent/librnnoise.so");
  const auto denoiser = create_capture_denoiser();
  nubrel::testing::set_environment("NUBREL_RNNOISE_LIBRARY", saved);
  ASSERT_TRUE(denoiser);
  std::array<float, kCaptureFrameSamples> in{}, out{};
  EXPECT_GE(denoiser->process_frame(in, out), 0.0f);
}

TEST(RnnoiseSuppressor, ToneInWhiteNoiseKeepsTheToneAndLosesTheNoise) {
  ASSERT_TRUE(real_suppressor());
  const testing::SuppressionQuality quality = testing::measure_suppression(real_suppressor);
  std::printf("noise between bursts %.1f dB, tone bursts %.1f dB\n", quality.pause_db,
              quality.burst_db);
  EXPECT_LT(quality.pause_db, -30.0);
  EXPECT_LT(std::abs(quality.burst_db), 1.5);
}

TEST(RnnoiseSuppressor, VoiceProbabilitiesStayThoseOfTheModel) {
  ASSERT_TRUE(real_suppressor());
  const testing::SuppressionQuality quality = testing::measure_suppression(real_suppressor);
  std::printf("voice probability: noise %.3f, speech-like %.3f\n", quality.noise_probability,
              quality.speech_probability);
  EXPECT_NEAR(quality.speech_probability, kSpeechProbability, kProbabilityTolerance);
  EXPECT_NEAR(quality.noise_probability, kNoiseProbability, kProbabilityTolerance);
}

// Frames sent by voice activation through the whole capture chain.
std::size_t voice_activated_frames(const std::vector<float>& input) {
  const Uuid network{{7}};
  testing::FakeCaptureEngine engine;
  engine.sessions[network];
  engine.voice_activation = TransmitTarget::to(network);
  CapturePump pump(real_suppressor());
  for (std::size_t at = 0; at + kCaptureFrameSamples <= input.size(); at += kCaptureFrameSamples) {
    CaptureFrame frame;
    std::transform(input.begin() + at, input.begin() + at + kCaptureFrameSamples, frame.begin(),
                   [](float x) { return static_cast<std::int16_t>(x); });
    pump.on_frame(engine, frame);
  }
  return engine.sent_to(network).size();
}

TEST(RnnoiseSuppressor, VoiceActivationOpensForSpeechLikeInputOnly) {
  const std::vector<float> noise = white_noise(kSamples, 100, 3);
  EXPECT_EQ(voice_activated_frames(noise), 0u);
  EXPECT_GT(voice_activated_frames(mixed(vowel_tone(kSamples, 8000, 0.25), noise)),
            kSamples / kCaptureFrameSamples / 2);
}

}  // namespace
}  // namespace nubrel::audio_engine

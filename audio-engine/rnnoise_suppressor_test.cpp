#include "audio-engine/rnnoise_suppressor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "audio-engine/capture_pump.h"
#include "audio-engine/testing/fake_capture_engine.h"
#include "audio-engine/testing/test_signals.h"

namespace nubrel::audio_engine {
namespace {

using testing::mixed;
using testing::vowel_tone;
using testing::white_noise;

constexpr std::size_t kSeconds = 4;
constexpr std::size_t kSamples = kSeconds * kCaptureSampleRate;
constexpr std::size_t kWarmUpFrames = 100;  // the model settles within the first second

// Mean voice probabilities of the generic RNNoise 0.2 build on the signals below: any build that
// the client loads keeps its model's voice detection within 0.05 of them.
constexpr double kNoiseProbability = 0.326;
constexpr double kSpeechProbability = 1.0;
constexpr double kProbabilityTolerance = 0.05;

std::unique_ptr<NoiseSuppressor> real_suppressor() {
  auto suppressor = create_rnnoise_suppressor(rnnoise_library_path());
  EXPECT_TRUE(suppressor.ok()) << rnnoise_library_path();
  return suppressor.ok() ? std::move(suppressor).value() : nullptr;
}

struct Processed {
  std::vector<float> output;
  std::vector<float> probabilities;  // one per frame
};

Processed process(NoiseSuppressor& suppressor, const std::vector<float>& input) {
  Processed result{std::vector<float>(input.size()), {}};
  for (std::size_t at = 0; at + kCaptureFrameSamples <= input.size(); at += kCaptureFrameSamples) {
    result.probabilities.push_back(suppressor.process_frame(
        std::span<const float, kCaptureFrameSamples>(input.data() + at, kCaptureFrameSamples),
        std::span<float, kCaptureFrameSamples>(result.output.data() + at, kCaptureFrameSamples)));
  }
  return result;
}

// Energy ratio output / input in dB over the frames after the warm-up that `pick` selects.
template <class Pick>
double gain_db(const std::vector<float>& input, const std::vector<float>& output, Pick pick) {
  double in = 0, out = 0;
  for (std::size_t f = kWarmUpFrames; f < input.size() / kCaptureFrameSamples; ++f) {
    if (!pick(f)) continue;
    for (std::size_t i = f * kCaptureFrameSamples; i < (f + 1) * kCaptureFrameSamples; ++i) {
      in += double(input[i]) * input[i];
      out += double(output[i]) * output[i];
    }
  }
  return 10 * std::log10(out / in);
}

template <class Pick>
double mean_probability(const Processed& processed, Pick pick) {
  double sum = 0;
  int count = 0;
  for (std::size_t f = kWarmUpFrames; f < processed.probabilities.size(); ++f) {
    if (!pick(f)) continue;
    sum += processed.probabilities[f];
    ++count;
  }
  return sum / count;
}

// Bursts of 250 ms: frames well inside a burst, and well inside the pause after it.
bool inside_burst(std::size_t frame) { return frame % 50 >= 5 && frame % 50 < 20; }
bool inside_pause(std::size_t frame) { return frame % 50 >= 30 && frame % 50 < 45; }

TEST(RnnoiseSuppressor, MissingLibraryIsUnavailable) {
  const auto suppressor = create_rnnoise_suppressor("/nonexistent/librnnoise.so");
  ASSERT_FALSE(suppressor.ok());
  EXPECT_EQ(suppressor.error(), "noise_suppressor_unavailable");
}

TEST(RnnoiseSuppressor, CaptureDenoiserFallsBackWhenTheFirstLibraryIsMissing) {
  const std::string saved = rnnoise_library_path();
  setenv("NUBREL_RNNOISE_LIBRARY", "/nonexistent/librnnoise.so", 1);
  const auto denoiser = create_capture_denoiser();
  setenv("NUBREL_RNNOISE_LIBRARY", saved.c_str(), 1);
  ASSERT_TRUE(denoiser);
  std::array<float, kCaptureFrameSamples> in{}, out{};
  EXPECT_GE(denoiser->process_frame(in, out), 0.0f);
}

TEST(RnnoiseSuppressor, ToneInWhiteNoiseKeepsTheToneAndLosesTheNoise) {
  auto suppressor = real_suppressor();
  ASSERT_TRUE(suppressor);
  const std::vector<float> input =
      mixed(vowel_tone(kSamples, 8000, 0.25), white_noise(kSamples, 1000, 9));
  const Processed processed = process(*suppressor, input);

  const double pause_db = gain_db(input, processed.output, inside_pause);
  const double burst_db = gain_db(input, processed.output, inside_burst);
  std::printf("noise between bursts %.1f dB, tone bursts %.1f dB\n", pause_db, burst_db);
  EXPECT_LT(pause_db, -30.0);
  EXPECT_LT(std::abs(burst_db), 1.5);
}

TEST(RnnoiseSuppressor, SpeechLikeInputIsMoreLikelyVoiceThanNoise) {
  const std::vector<float> noise = white_noise(kSamples, 300, 5);
  const std::vector<float> speech = mixed(vowel_tone(kSamples, 8000), noise);
  const auto all = [](std::size_t) { return true; };

  const double noise_probability = mean_probability(process(*real_suppressor(), noise), all);
  const double speech_probability = mean_probability(process(*real_suppressor(), speech), all);
  std::printf("voice probability: noise %.3f, speech-like %.3f\n", noise_probability,
              speech_probability);
  EXPECT_NEAR(speech_probability, kSpeechProbability, kProbabilityTolerance);
  EXPECT_NEAR(noise_probability, kNoiseProbability, kProbabilityTolerance);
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

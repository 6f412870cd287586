// The radio's sound on its way into the room: the gain of one 10 ms frame from the live values,
// the soft limiter that turns each decoded sample into a sent one, and the levels of a block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nubrel::radio::media {

inline constexpr int kSampleRate = 48000;
inline constexpr std::size_t kFrameSamples = 480;              // 10 ms
inline constexpr std::size_t kFramesPerBlock = 10;             // a block is 100 ms
inline constexpr std::size_t kBlockBytes = kFrameSamples * kFramesPerBlock * 2;  // 9,600
inline constexpr std::int64_t kBlockMs = 100;

// The broadcast volume (0..2, capped by the room's `max_volume`; a value that is not a number
// yields to the other) times the media gain in dB (-12..12), at most 7.962.
float frame_gain(float broadcast_volume, float media_gain_db, float max_volume);

// One decoded sample at a frame gain, through a knee above 0.9 of full scale that approaches
// 0.97 without reaching it; a sample that is not a number becomes silence.
std::int16_t limit_sample(std::int16_t sample, float frame_gain);

// Little-endian 16-bit samples at a frame gain.
std::vector<std::int16_t> convert_frame(std::span<const unsigned char> pcm, float frame_gain);

// -60 at or below 0.001 of full scale, else 20 log10, within -60..0.
double level_dbfs(double value);

// The sums of one block's sent samples.
class BlockLevels {
 public:
  void add(std::span<const std::int16_t> samples);
  float rms_dbfs() const;
  float peak_dbfs() const;

 private:
  double peak_ = 0;
  double sum_of_squares_ = 0;
  std::size_t count_ = 0;
};

}  // namespace nubrel::radio::media

// Sound devices and streams: what the audio engine needs of the platform's sound layer.
//
// Devices are named by the readable name the layer reports, which is also their id; listings
// come in a stable order and are taken afresh on every call, so a device that was unplugged and
// plugged back in is found again by its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "base/result.h"

namespace nubrel::platform::sound {

enum class Direction { input, output };

// Every format a device may report. Streams open only in the six streamable ones.
enum class SampleFormat { i16, i32, u16, u32, f32, f64, i8, u8, i24, i64 };

bool is_streamable(SampleFormat format);
std::size_t sample_bytes(SampleFormat format);
const char* sample_format_name(SampleFormat format);

template <class T> struct SampleFormatOf;
template <> struct SampleFormatOf<std::int16_t> { static constexpr auto value = SampleFormat::i16; };
template <> struct SampleFormatOf<std::int32_t> { static constexpr auto value = SampleFormat::i32; };
template <> struct SampleFormatOf<std::uint16_t> { static constexpr auto value = SampleFormat::u16; };
template <> struct SampleFormatOf<std::uint32_t> { static constexpr auto value = SampleFormat::u32; };
template <> struct SampleFormatOf<float> { static constexpr auto value = SampleFormat::f32; };
template <> struct SampleFormatOf<double> { static constexpr auto value = SampleFormat::f64; };

struct StreamConfig {
  SampleFormat format = SampleFormat::f32;
  std::uint16_t channels = 2;
  std::uint32_t rate = 48000;
  friend bool operator==(const StreamConfig&, const StreamConfig&) = default;
};

struct ConfigRange {
  SampleFormat format = SampleFormat::f32;
  std::uint16_t channels = 2;
  std::uint32_t min_rate = 0;
  std::uint32_t max_rate = 0;
  friend bool operator==(const ConfigRange&, const ConfigRange&) = default;
};

struct Device {
  std::string name;
  Direction direction = Direction::output;
  // Absent when the layer cannot tell.
  std::optional<StreamConfig> default_config;
  std::vector<ConfigRange> supported;
};

// One interleaved buffer in the stream's sample format; any length, always whole samples.
template <class Pointer>
struct BasicSamples {
  SampleFormat format;
  Pointer data;
  std::size_t count;  // samples, not frames

  template <class T>
  auto as() const {
    using Element = std::conditional_t<std::is_const_v<std::remove_pointer_t<Pointer>>, const T, T>;
    return std::span<Element>(static_cast<Element*>(data), format == SampleFormatOf<T>::value ? count : 0);
  }
};
using InputSamples = BasicSamples<const void*>;
using OutputSamples = BasicSamples<void*>;

// Data callbacks run on the layer's real-time thread: they must not block, allocate or log.
using InputCallback = std::function<void(InputSamples)>;
// Must fill the whole buffer.
using OutputCallback = std::function<void(OutputSamples)>;
// Called at most once per stream, off the real-time thread, when the stream has failed for good
// (device unplugged, sound server gone). It must not open or destroy streams.
using ErrorCallback = std::function<void(const ErrorCode&)>;

class SoundStream {
 public:
  // Stops the stream; returns only after the last callback has finished.
  virtual ~SoundStream() = default;
  virtual Status start() = 0;
};

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  virtual Result<std::vector<Device>> devices(Direction direction) = 0;
  // Absent when the system has no such device.
  virtual Result<std::optional<Device>> default_device(Direction direction) = 0;
  virtual Result<std::unique_ptr<SoundStream>> open_input(const std::string& device,
                                                          const StreamConfig& config,
                                                          InputCallback on_data,
                                                          ErrorCallback on_error) = 0;
  virtual Result<std::unique_ptr<SoundStream>> open_output(const std::string& device,
                                                           const StreamConfig& config,
                                                           OutputCallback on_data,
                                                           ErrorCallback on_error) = 0;
};

}  // namespace nubrel::platform::sound

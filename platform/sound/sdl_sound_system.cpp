#include "platform/sound/sdl_sound_system.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/contained.h"

namespace nubrel::platform::sound {
namespace {

// Native to SDL first, then the two converted here.
constexpr std::array kOfferedFormats = {SampleFormat::f32, SampleFormat::i16, SampleFormat::i32,
                                        SampleFormat::u16, SampleFormat::u32, SampleFormat::f64};
constexpr std::uint32_t kMinRate = 8000;
constexpr std::uint32_t kMaxRate = 192000;
// Hot-plugs wake the watcher at once; a stopped stream is noticed within this, well inside the
// device supervisor's 2 s look at stream health. With no stream open only hot-plugs wake it.
constexpr auto kHealthPoll = std::chrono::milliseconds(250);

std::optional<SampleFormat> from_sdl(SDL_AudioFormat format) {
  switch (format) {
    case AUDIO_S16SYS: return SampleFormat::i16;
    case AUDIO_U16SYS: return SampleFormat::u16;
    case AUDIO_S32SYS: return SampleFormat::i32;
    case AUDIO_F32SYS: return SampleFormat::f32;
    case AUDIO_S8: return SampleFormat::i8;
    case AUDIO_U8: return SampleFormat::u8;
    default: return std::nullopt;
  }
}

SDL_AudioFormat to_sdl(SampleFormat format) {
  switch (format) {
    case SampleFormat::i16: return AUDIO_S16SYS;
    case SampleFormat::u16: return AUDIO_U16SYS;
    case SampleFormat::i32:
    case SampleFormat::u32: return AUDIO_S32SYS;
    default: return AUDIO_F32SYS;
  }
}

// About 10 ms: the engine works in 10 ms blocks.
Uint16 buffer_frames(std::uint32_t rate) {
  Uint16 frames = 64;
  while (frames < rate / 100 && frames < 8192) frames *= 2;
  return frames;
}

std::vector<ConfigRange> offered_ranges(std::uint16_t channels) {
  std::vector<ConfigRange> ranges;
  for (auto format : kOfferedFormats) ranges.push_back({format, channels, kMinRate, kMaxRate});
  return ranges;
}

Device describe(const char* name, Direction direction, const SDL_AudioSpec* spec) {
  Device device{name, direction, std::nullopt, {}};
  std::uint16_t channels = 2;
  if (spec != nullptr && spec->channels > 0) channels = spec->channels;
  if (spec != nullptr && spec->freq > 0) {
    if (auto format = from_sdl(spec->format)) {
      device.default_config = StreamConfig{*format, spec->channels, std::uint32_t(spec->freq)};
    }
  }
  device.supported = offered_ranges(channels);
  return device;
}

class SdlStream;

// What every stream of one system shares: the lock around SDL's audio calls and the thread that
// notices failed streams and hot-plugs.
class Core {
 public:
  Core() : watcher_([this](std::stop_token stop) { run_contained("sound watcher", [&] { watch(stop); }); }) {
    SDL_AddEventWatch(&Core::on_event, this);
  }
  ~Core() {
    SDL_DelEventWatch(&Core::on_event, this);
    watcher_.request_stop();
    watcher_.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::mutex sdl_mutex;

  void add(SdlStream* stream) {
    {
      std::lock_guard lock(streams_mutex_);
      streams_.push_back(stream);
    }
    std::lock_guard lock(wake_mutex_);
    watching_ = true;
    wake_.notify_one();
  }
  // Once this returns, the stream's error callback is not running and will not run.
  void remove(SdlStream* stream) {
    std::lock_guard lock(streams_mutex_);
    std::erase(streams_, stream);
    if (streams_.empty()) {
      std::lock_guard wake(wake_mutex_);
      watching_ = false;
    }
  }

 private:
  static int SDLCALL on_event(void* self, SDL_Event* event) {
    if (event->type == SDL_AUDIODEVICEADDED || event->type == SDL_AUDIODEVICEREMOVED) {
      auto& core = *static_cast<Core*>(self);
      std::lock_guard lock(core.wake_mutex_);
      core.hotplug_ = true;
      core.wake_.notify_one();
    }
    return 1;
  }

  void watch(std::stop_token stop);

  std::mutex streams_mutex_;
  std::vector<SdlStream*> streams_;
  std::mutex wake_mutex_;
  std::condition_variable_any wake_;
  std::atomic<bool> hotplug_{false};
  // Under `wake_mutex_`: streams are open, whose health is looked at every poll.
  bool watching_ = false;
  std::jthread watcher_;
};

class SdlStream final : public SoundStream {
 public:
  SdlStream(std::shared_ptr<Core> core, Direction direction, SampleFormat format,
            InputCallback on_input, OutputCallback on_output, ErrorCallback on_error)
      : core_(std::move(core)),
        direction_(direction),
        format_(format),
        on_input_(std::move(on_input)),
        on_output_(std::move(on_output)),
        on_error_(std::move(on_error)) {}

  ~SdlStream() override {
    core_->remove(this);
    std::lock_guard lock(core_->sdl_mutex);
    if (id_ != 0) SDL_CloseAudioDevice(id_);
  }

  // With the SDL lock held.
  Status open(const std::string& name, const StreamConfig& config) {
    SDL_AudioSpec wanted{};
    wanted.freq = int(config.rate);
    wanted.format = to_sdl(config.format);
    wanted.channels = Uint8(config.channels);
    wanted.samples = buffer_frames(config.rate);
    wanted.callback = &SdlStream::on_audio;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    id_ = SDL_OpenAudioDevice(name.c_str(), direction_ == Direction::input, &wanted, &obtained, 0);
    if (id_ == 0) return error(errc::audio_stream_failed);
    if (format_ == SampleFormat::u32 || format_ == SampleFormat::f64) {
      scratch_.resize(std::size_t(obtained.samples) * obtained.channels);
    }
    return {};
  }

  Status start() override {
    std::lock_guard lock(core_->sdl_mutex);
    SDL_PauseAudioDevice(id_, 0);
    started_ = true;
    return {};
  }

  // With the SDL lock held: a started device that SDL has stopped is gone for good.
  bool newly_lost() {
    if (!started_ || lost_ || SDL_GetAudioDeviceStatus(id_) != SDL_AUDIO_STOPPED) return false;
    lost_ = true;
    return true;
  }

  void report_lost() {
    if (on_error_) on_error_(error(errc::audio_device_lost));
  }

 private:
  static void SDLCALL on_audio(void* self, Uint8* bytes, int length) {
    static_cast<SdlStream*>(self)->deliver(bytes, std::size_t(std::max(length, 0)));
  }

  void deliver(Uint8* bytes, std::size_t length) {
    switch (format_) {
      case SampleFormat::u32:
        convert<std::int32_t, std::uint32_t>(bytes, length);
        return;
      case SampleFormat::f64:
        convert<float, double>(bytes, length);
        return;
      default:
        if (direction_ == Direction::input) {
          on_input_({format_, bytes, length / sample_bytes(format_)});
        } else {
          on_output_({format_, bytes, length / sample_bytes(format_)});
        }
    }
  }

  // SDL's samples are Wire; the callback sees Ours, through the scratch buffer in pieces.
  template <class Wire, class Ours>
  void convert(Uint8* bytes, std::size_t length) {
    auto* wire = reinterpret_cast<Wire*>(bytes);
    std::size_t count = length / sizeof(Wire);
    auto* ours = reinterpret_cast<Ours*>(scratch_.data());
    std::size_t capacity = scratch_.size();
    for (std::size_t done = 0; done < count && capacity > 0;) {
      std::size_t piece = std::min(capacity, count - done);
      if (direction_ == Direction::input) {
        for (std::size_t i = 0; i < piece; ++i) ours[i] = to_ours<Wire, Ours>(wire[done + i]);
        on_input_({format_, ours, piece});
      } else {
        on_output_({format_, ours, piece});
        for (std::size_t i = 0; i < piece; ++i) wire[done + i] = to_wire<Wire, Ours>(ours[i]);
      }
      done += piece;
    }
  }

  template <class Wire, class Ours>
  static Ours to_ours(Wire sample) {
    if constexpr (std::is_same_v<Ours, std::uint32_t>) {
      return std::uint32_t(sample) ^ 0x80000000u;
    } else {
      return Ours(sample);
    }
  }
  template <class Wire, class Ours>
  static Wire to_wire(Ours sample) {
    if constexpr (std::is_same_v<Ours, std::uint32_t>) {
      return Wire(sample ^ 0x80000000u);
    } else {
      return Wire(sample);
    }
  }

  std::shared_ptr<Core> core_;
  Direction direction_;
  SampleFormat format_;
  InputCallback on_input_;
  OutputCallback on_output_;
  ErrorCallback on_error_;
  SDL_AudioDeviceID id_ = 0;
  bool started_ = false;
  bool lost_ = false;
  // Room for one callback's worth of U32 or F64 samples (8 bytes each covers both).
  std::vector<std::uint64_t> scratch_;
};

void Core::watch(std::stop_token stop) {
  std::vector<SdlStream*> lost;
  while (!stop.stop_requested()) {
    {
      std::unique_lock lock(wake_mutex_);
      const auto hotplugged = [this] { return hotplug_.load(); };
      if (watching_) {
        wake_.wait_for(lock, stop, kHealthPoll, hotplugged);
      } else {
        wake_.wait(lock, stop, [&] { return watching_ || hotplugged(); });
      }
    }
    std::lock_guard streams(streams_mutex_);
    lost.clear();
    {
      std::lock_guard sdl(sdl_mutex);
      // Re-enumerating at once keeps a replugged device's name free of a " (2)" suffix.
      if (hotplug_.exchange(false)) {
        SDL_GetNumAudioDevices(0);
        SDL_GetNumAudioDevices(1);
      }
      for (auto* stream : streams_) {
        if (stream->newly_lost()) lost.push_back(stream);
      }
    }
    for (auto* stream : lost) stream->report_lost();
  }
}

class SdlSoundSystem final : public SoundSystem {
 public:
  SdlSoundSystem() : core_(std::make_shared<Core>()) {}

  Result<std::vector<Device>> devices(Direction direction) override {
    std::lock_guard lock(core_->sdl_mutex);
    int capture = direction == Direction::input;
    int count = SDL_GetNumAudioDevices(capture);
    if (count < 0) return error(errc::audio_enumeration_failed);
    std::vector<Device> found;
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, capture);
      if (name == nullptr) continue;
      SDL_AudioSpec spec{};
      bool has_spec = SDL_GetAudioDeviceSpec(i, capture, &spec) == 0;
      found.push_back(describe(name, direction, has_spec ? &spec : nullptr));
    }
    return found;
  }

  Result<std::optional<Device>> default_device(Direction direction) override {
    std::lock_guard lock(core_->sdl_mutex);
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, direction == Direction::input) != 0 || name == nullptr) {
      return std::optional<Device>();
    }
    Device device = describe(name, direction, &spec);
    SDL_free(name);
    return std::optional<Device>(std::move(device));
  }

  Result<std::unique_ptr<SoundStream>> open_input(const std::string& device,
                                                  const StreamConfig& config,
                                                  InputCallback on_data,
                                                  ErrorCallback on_error) override {
    return open(Direction::input, device, config, std::move(on_data), {}, std::move(on_error));
  }

  Result<std::unique_ptr<SoundStream>> open_output(const std::string& device,
                                                   const StreamConfig& config,
                                                   OutputCallback on_data,
                                                   ErrorCallback on_error) override {
    return open(Direction::output, device, config, {}, std::move(on_data), std::move(on_error));
  }

 private:
  Result<std::unique_ptr<SoundStream>> open(Direction direction, const std::string& device,
                                            const StreamConfig& config, InputCallback on_input,
                                            OutputCallback on_output, ErrorCallback on_error) {
    if (!is_streamable(config.format) || config.channels == 0 || config.channels > 8 ||
        config.rate < kMinRate || config.rate > kMaxRate) {
      return error(errc::audio_format_unsupported);
    }
    auto stream = std::make_unique<SdlStream>(core_, direction, config.format, std::move(on_input),
                                              std::move(on_output), std::move(on_error));
    {
      std::lock_guard lock(core_->sdl_mutex);
      if (!listed(direction, device)) return error(errc::audio_device_disconnected);
      NUBREL_TRY_STATUS(stream->open(device, config));
    }
    core_->add(stream.get());
    return std::unique_ptr<SoundStream>(std::move(stream));
  }

  // With the SDL lock held; enumerating also picks up devices plugged in since the last look.
  static bool listed(Direction direction, const std::string& device) {
    int capture = direction == Direction::input;
    int count = SDL_GetNumAudioDevices(capture);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, capture);
      if (name != nullptr && device == name) return true;
    }
    return false;
  }

  std::shared_ptr<Core> core_;
};

}  // namespace

Result<std::unique_ptr<SoundSystem>> open_sdl_sound_system() {
  // SDL would otherwise take SIGTERM and SIGINT for its own event queue, which nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return error(errc::sound_system_unavailable);
  return std::unique_ptr<SoundSystem>(std::make_unique<SdlSoundSystem>());
}

}  // namespace nubrel::platform::sound

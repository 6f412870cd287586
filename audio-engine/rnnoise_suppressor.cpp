#include "audio-engine/detail/rnnoise_suppressor.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace nubrel::audio_engine {
namespace {

struct RnnoiseLibrary {
  using Create = void* (*)(void* model);
  using Destroy = void (*)(void* state);
  using FrameSize = int (*)();
  using ProcessFrame = float (*)(void* state, float* out, const float* in);

  void* handle = nullptr;
  Create create = nullptr;
  Destroy destroy = nullptr;
  ProcessFrame process = nullptr;

  ~RnnoiseLibrary() {
    if (handle) dlclose(handle);
  }
};

template <class Function>
bool bind(void* handle, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  return out != nullptr;
}

class RnnoiseSuppressor final : public NoiseSuppressor {
 public:
  RnnoiseSuppressor(std::shared_ptr<RnnoiseLibrary> library, void* state)
      : library_(std::move(library)), state_(state) {}
  ~RnnoiseSuppressor() override { library_->destroy(state_); }

  float process_frame(std::span<const float, kCaptureFrameSamples> in,
                      std::span<float, kCaptureFrameSamples> out) override {
    return library_->process(state_, out.data(), in.data());
  }

 private:
  std::shared_ptr<RnnoiseLibrary> library_;
  void* state_;
};

}  // namespace

std::string rnnoise_library_path() {
  if (const char* path = std::getenv("NUBREL_RNNOISE_LIBRARY"); path && *path) return path;
  return NUBREL_RNNOISE_LIBRARY_DEFAULT;
}

std::string rnnoise_fallback_path() { return NUBREL_RNNOISE_LIBRARY_FALLBACK; }

Result<std::unique_ptr<NoiseSuppressor>> create_rnnoise_suppressor(const std::string& path) {
  const auto unavailable = error(errc::noise_suppressor_unavailable);
  auto library = std::make_shared<RnnoiseLibrary>();
  library->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library->handle) return unavailable;
  if (!bind(library->handle, "rnnoise_create", library->create) ||
      !bind(library->handle, "rnnoise_destroy", library->destroy) ||
      !bind(library->handle, "rnnoise_process_frame", library->process)) {
    return unavailable;
  }
  // RNNoise 0.1 has no rnnoise_get_frame_size: its frames are always 480 samples.
  RnnoiseLibrary::FrameSize frame_size = nullptr;
  if (bind(library->handle, "rnnoise_get_frame_size", frame_size) &&
      frame_size() != static_cast<int>(kCaptureFrameSamples)) {
    return unavailable;
  }
  void* state = library->create(nullptr);
  if (!state) return unavailable;
  return std::unique_ptr<NoiseSuppressor>(new RnnoiseSuppressor(std::move(library), state));
}

std::unique_ptr<NoiseSuppressor> create_capture_denoiser() {
  for (const std::string& path : {rnnoise_library_path(), rnnoise_fallback_path()}) {
    auto suppressor = create_rnnoise_suppressor(path);
    if (suppressor.ok()) return std::move(suppressor).value();
    std::fprintf(stderr, "nubrel: cannot load the noise suppressor %s\n", path.c_str());
  }
  std::fprintf(stderr, "nubrel: noise suppression off\n");
  return nullptr;
}

}  // namespace nubrel::audio_engine

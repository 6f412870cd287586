#include "audio-engine/detail/rnnoise_suppressor.h"

#include "audio-engine/engine.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/private_library.h"

namespace nubrel::audio_engine {
namespace {

struct RnnoiseLibrary {
  using Create = void* (*)(void* model);
  using Destroy = void (*)(void* state);
  using FrameSize = int (*)();
  using ProcessFrame = float (*)(void* state, float* out, const float* in);

  void* handle = nullptr;
  bool owned = true;  // shipped libraries stay loaded for the process
  Create create = nullptr;
  Destroy destroy = nullptr;
  ProcessFrame process = nullptr;

  ~RnnoiseLibrary() {
    if (handle && owned) dlclose(handle);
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

constexpr char kSimdLibrary[] = "librnnoise-simd.so";
constexpr char kGenericLibrary[] = "librnnoise.so";

Result<std::unique_ptr<NoiseSuppressor>> suppressor_from(std::shared_ptr<RnnoiseLibrary> library) {
  const auto unavailable = error(errc::noise_suppressor_unavailable);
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

Result<std::unique_ptr<NoiseSuppressor>> shipped_suppressor(const char* name) {
  void* handle = open_private_library(name);
  if (!handle) return error(errc::noise_suppressor_unavailable);
  auto library = std::make_shared<RnnoiseLibrary>();
  library->handle = handle;
  library->owned = false;
  return suppressor_from(std::move(library));
}

// The first candidate that exists, for callers that load by path.
std::string shipped_path(const char* name) {
  const auto candidates = private_library_candidates(name);
  for (const auto& candidate : candidates) {
    std::error_code failed;
    if (std::filesystem::exists(candidate, failed)) return candidate.string();
  }
  return candidates.empty() ? std::string(name) : candidates.front().string();
}

const char* chosen_library() {
  const char* path = std::getenv("NUBREL_RNNOISE_LIBRARY");
  return path && *path ? path : nullptr;
}

}  // namespace

std::string rnnoise_library_path() {
  if (const char* path = chosen_library()) return path;
  return shipped_path(kSimdLibrary);
}

std::string rnnoise_fallback_path() { return shipped_path(kGenericLibrary); }

Result<std::unique_ptr<NoiseSuppressor>> create_rnnoise_suppressor(const std::string& path) {
  auto library = std::make_shared<RnnoiseLibrary>();
  library->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return suppressor_from(std::move(library));
}

std::unique_ptr<NoiseSuppressor> create_capture_denoiser() {
  if (const char* path = chosen_library()) {
    auto suppressor = create_rnnoise_suppressor(path);
    if (suppressor.ok()) return std::move(suppressor).value();
    std::fprintf(stderr, "nubrel: cannot load the noise suppressor %s\n", path);
  } else if (auto suppressor = shipped_suppressor(kSimdLibrary); suppressor.ok()) {
    return std::move(suppressor).value();
  }
  if (auto suppressor = shipped_suppressor(kGenericLibrary); suppressor.ok()) return std::move(suppressor).value();
  std::fprintf(stderr, "nubrel: noise suppression off\n");
  return nullptr;
}

void load_noise_suppressor_library() {
  if (chosen_library()) return;
  if (!open_private_library(kSimdLibrary)) (void)open_private_library(kGenericLibrary);
}

}  // namespace nubrel::audio_engine

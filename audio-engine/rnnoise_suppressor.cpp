#include "audio-engine/detail/rnnoise_suppressor.h"

#include "audio-engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/libraries/private_library.h"

namespace nubrel::audio_engine {
namespace {

using platform::libraries::DynamicLibrary;
using platform::libraries::library_file_name;
using platform::libraries::Need;
using platform::libraries::open_private_library;
using platform::libraries::private_library_candidates;

struct RnnoiseLibrary {
  using Create = void* (*)(void* model);
  using Destroy = void (*)(void* state);
  using FrameSize = int (*)();
  using ProcessFrame = float (*)(void* state, float* out, const float* in);

  // Loaded by path for this library alone; a shipped library stays loaded for the process.
  std::optional<DynamicLibrary> owned;
  const DynamicLibrary* library = nullptr;
  Create create = nullptr;
  Destroy destroy = nullptr;
  ProcessFrame process = nullptr;
};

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

// The libraries' names, of which platform/libraries makes the files' (librnnoise.so, rnnoise.dll).
// The SIMD build is made only where the bootstrap has cargo: the generic one stands in for it.
constexpr char kSimdLibrary[] = "rnnoise-simd";
constexpr char kGenericLibrary[] = "rnnoise";

Result<std::unique_ptr<NoiseSuppressor>> suppressor_from(std::shared_ptr<RnnoiseLibrary> library) {
  const auto unavailable = error(errc::noise_suppressor_unavailable);
  if (!library->library) return unavailable;
  const DynamicLibrary& loaded = *library->library;
  library->create = loaded.function<RnnoiseLibrary::Create>("rnnoise_create");
  library->destroy = loaded.function<RnnoiseLibrary::Destroy>("rnnoise_destroy");
  library->process = loaded.function<RnnoiseLibrary::ProcessFrame>("rnnoise_process_frame");
  if (!library->create || !library->destroy || !library->process) return unavailable;
  // RNNoise 0.1 has no rnnoise_get_frame_size: its frames are always 480 samples.
  const auto frame_size = loaded.function<RnnoiseLibrary::FrameSize>("rnnoise_get_frame_size");
  if (frame_size && frame_size() != static_cast<int>(kCaptureFrameSamples)) return unavailable;
  void* state = library->create(nullptr);
  if (!state) return unavailable;
  return std::unique_ptr<NoiseSuppressor>(new RnnoiseSuppressor(std::move(library), state));
}

Result<std::unique_ptr<NoiseSuppressor>> shipped_suppressor(const char* name, Need need) {
  const DynamicLibrary* shipped = open_private_library(name, need);
  if (!shipped) return error(errc::noise_suppressor_unavailable);
  auto library = std::make_shared<RnnoiseLibrary>();
  library->library = shipped;
  return suppressor_from(std::move(library));
}

// The first candidate that exists, for callers that load by path.
std::string shipped_path(const char* name) {
  const auto candidates = private_library_candidates(name);
  for (const auto& candidate : candidates) {
    std::error_code failed;
    if (std::filesystem::exists(candidate, failed)) return candidate.string();
  }
  return candidates.empty() ? library_file_name(name) : candidates.front().string();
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
  if (auto loaded = DynamicLibrary::load(path); loaded.ok()) {
    library->owned.emplace(std::move(*loaded));
    library->library = &*library->owned;
  }
  return suppressor_from(std::move(library));
}

std::unique_ptr<NoiseSuppressor> create_capture_denoiser() {
  if (const char* path = chosen_library()) {
    auto suppressor = create_rnnoise_suppressor(path);
    if (suppressor.ok()) return std::move(suppressor).value();
    std::fprintf(stderr, "nubrel: cannot load the noise suppressor %s\n", path);
  } else if (auto suppressor = shipped_suppressor(kSimdLibrary, Need::optional); suppressor.ok()) {
    return std::move(suppressor).value();
  }
  if (auto suppressor = shipped_suppressor(kGenericLibrary, Need::required); suppressor.ok()) return std::move(suppressor).value();
  std::fprintf(stderr, "nubrel: noise suppression off\n");
  return nullptr;
}

void load_noise_suppressor_library() {
  if (chosen_library()) return;
  if (!open_private_library(kSimdLibrary, Need::optional)) (void)open_private_library(kGenericLibrary);
}

}  // namespace nubrel::audio_engine

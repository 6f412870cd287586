// RNNoise, loaded at run time from the libraries shipped beside the program: the AVX2 build of
// scripts/denoisers, else the generic build of the pyrnnoise wheel.
#pragma once

#include <memory>
#include <string>

#include "audio-engine/detail/noise_suppressor.h"
#include "base/result.h"

namespace nubrel::audio_engine {

// The library's path: $NUBREL_RNNOISE_LIBRARY when set, else the shipped AVX2 build.
std::string rnnoise_library_path();
// The library tried when the first cannot be loaded: the shipped generic build.
std::string rnnoise_fallback_path();

// Fails with "noise_suppressor_unavailable" when the library cannot be loaded or lacks the
// functions; the library stays loaded for as long as a suppressor made from it lives.
Result<std::unique_ptr<NoiseSuppressor>> create_rnnoise_suppressor(const std::string& path);

// The capture task's denoiser from the first library, else from the fallback, each miss told in
// one line on standard error; null (no suppression, voice probability 0) when neither loads.
std::unique_ptr<NoiseSuppressor> create_capture_denoiser();

}  // namespace nubrel::audio_engine

// The task that carries one transport: the broadcast of one media, its failure reported to the
// page (a failure of the media itself also stops the radio), and at a natural end the page's
// chance to play on before the radio is stopped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/uuid.h"
#include "radio/radio_context.h"
#include "radio/stop_signal.h"
#include "radio/transport_start.h"

namespace nubrel::radio {

struct RunnerInputs {
  RadioCredential credential;
  std::filesystem::path media_file;
  std::string media_hash;
  Uuid media_id{};
  Uuid organization{};
  std::int64_t revision = 0;
  std::int64_t start_ms = 0;
  std::uint64_t generation = 0;
};

Task<void> playback_runner(std::shared_ptr<RadioContext> context, RunnerInputs inputs, StopReceiver stop);

}  // namespace nubrel::radio

// Who is speaking in one network's room, as the sorted display names the page shows. Each room's
// event loop owns one set behind a mutex and shares it with that room's audio pumps.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel::audio_engine {

using Instant = std::chrono::steady_clock::time_point;

// A speaker not heard for this long is no longer speaking.
inline constexpr std::chrono::milliseconds kSpeakerHold{450};

struct ActiveSpeakers {
  struct Entry {
    std::string name;
    Instant last_voiced;
  };
  std::vector<std::string> last_published;
  std::map<std::string, Entry, std::less<>> entries;  // by participant identity
};

// Each returns the names when they differ from those last returned, else nothing.
std::optional<std::vector<std::string>> update_speaker(ActiveSpeakers& set, std::string_view identity,
                                                       std::string_view name, bool speaking, Instant now);
std::optional<std::vector<std::string>> remove_speaker(ActiveSpeakers& set, std::string_view identity);
std::optional<std::vector<std::string>> changed_speaker_names(ActiveSpeakers& set);

}  // namespace nubrel::audio_engine

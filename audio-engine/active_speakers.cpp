#include "audio-engine/detail/active_speakers.h"

#include <algorithm>

namespace nubrel::audio_engine {

std::optional<std::vector<std::string>> update_speaker(ActiveSpeakers& set, std::string_view identity,
                                                       std::string_view name, bool speaking, Instant now) {
  if (speaking) {
    auto& entry = set.entries[std::string(identity)];
    entry.name = std::string(name);
    entry.last_voiced = now;
  }
  std::erase_if(set.entries, [&](const auto& item) {
    auto silent = now > item.second.last_voiced ? now - item.second.last_voiced : Instant::duration::zero();
    return silent >= kSpeakerHold;
  });
  return changed_speaker_names(set);
}

std::optional<std::vector<std::string>> remove_speaker(ActiveSpeakers& set, std::string_view identity) {
  if (auto found = set.entries.find(identity); found != set.entries.end()) set.entries.erase(found);
  return changed_speaker_names(set);
}

std::optional<std::vector<std::string>> changed_speaker_names(ActiveSpeakers& set) {
  std::vector<std::string> names;
  for (const auto& [identity, entry] : set.entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names == set.last_published) return std::nullopt;
  set.last_published = names;
  return names;
}

}  // namespace nubrel::audio_engine

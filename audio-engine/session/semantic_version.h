// Semantic versions as the service's version gate compares them: precedence by major, minor,
// patch and pre-release identifiers. Build metadata is read but never ranks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel::audio_engine::session {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::string build;
};

// Nothing unless the text is a whole MAJOR.MINOR.PATCH[-PRE][+BUILD] without leading zeros.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Negative, zero or positive as `a` ranks below, with or above `b`.
int compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace nubrel::audio_engine::session

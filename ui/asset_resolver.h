// How a request to the app origin finds its answer in the asset store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/window_options.h"
#include "ui/asset_store.h"

namespace nubrel::ui {

// The asset key for a request path: query and fragment cut, escapes decoded, "\" as "/".
std::string asset_key_for(std::string_view request_path);

// The policy with the hash sources added to "script-src" and "style-src".
std::string policy_with_hashes(std::string_view policy, const std::vector<CspHashSource>& hashes);

std::string content_type_for(std::string_view request_path, std::string_view bytes);

// Every path that names no asset is answered with the document; nothing only when even the
// document cannot be produced.
std::optional<platform::shell::SchemeResponse> resolve_asset(const AssetStore& store, std::string_view policy,
                                                   std::string_view request_path);

}  // namespace nubrel::ui

// The application's one shared state, built by set-up and reached by reference counting from
// every command and task. Its mutexes are held only to copy, test or replace a value.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "app/app_handle.h"
#include "audio-engine/engine.h"
#include "app/input_state.h"
#include "app/window_geometry.h"
#include "base/async_lock.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/uuid_codec.h"
#include "base/wake_signal.h"
#include "radio/radio_runtime.h"
#include "service/account_state.h"
#include "service/service_state.h"
#include "settings/preferences.h"

namespace nubrel::app {

inline constexpr char kDefaultOrganizationName[] = "Organisation";
inline constexpr char kOverlayBackend[] = "WebView";

// What set-up hands to the constructor; every other member starts empty, free or zero.
struct NativeParts {
  std::shared_ptr<AppHandle> app;
  // The address, HTTP client, session and sign-in lock of the service client.
  std::shared_ptr<service::ServiceState> service;
  std::shared_ptr<audio_engine::Engine> audio_engine;
  std::shared_ptr<radio::RadioRuntime> radio_runtime;
  settings::Preferences prefs;
  std::optional<WindowGeometry> window_geometry;
};

struct Native {
  explicit Native(NativeParts parts)
      : service(std::move(parts.service)),
        app(std::move(parts.app)),
        api_base_url(service->api_base_url),
        audio_engine(std::move(parts.audio_engine)),
        http(service->http),
        radio_runtime(std::move(parts.radio_runtime)),
        session(service->session),
        session_generation(service->session_generation),
        auth_lock(service->auth_lock),
        prefs(std::move(parts.prefs)),
        window_geometry(std::move(parts.window_geometry)) {}
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  // Owns the members below that name its parts; they are not copies.
  const std::shared_ptr<service::ServiceState> service;
  const std::shared_ptr<AppHandle> app;
  const std::string& api_base_url;
  const std::shared_ptr<audio_engine::Engine> audio_engine;
  platform::http::HttpClient& http;
  const std::string overlay_backend = kOverlayBackend;
  const std::shared_ptr<radio::RadioRuntime> radio_runtime;
  AsyncMutex<std::optional<service::Session>>& session;
  std::atomic<std::uint64_t>& session_generation;
  AsyncLock& auth_lock;
  AsyncLock tool_install_lock;
  Guarded<settings::Preferences> prefs;
  Guarded<std::string> organization_name{kDefaultOrganizationName};
  Guarded<std::string> user_name;
  Guarded<PttLatch> ptt_latch;
  Guarded<std::vector<Json>> joined_networks;
  Guarded<std::vector<Json>> networks;
  Guarded<std::map<std::string, std::vector<std::string>>> speakers;  // by network id text
  Guarded<std::set<HeldInput>> held_inputs;
  // Each new press into `held_inputs`: the poll thread looks at once, then at its held pace.
  WakeSignal input_pressed;
  Guarded<std::optional<HeldInput>> capture_candidate;
  AsyncLock refresh_lock;
  Guarded<std::map<Uuid, service::VoicePermission>> voice_permissions;
  Guarded<std::optional<WindowGeometry>> window_geometry;
  std::atomic<std::uint64_t> geometry_revision{0};
  const bool overlay_wayland_limited = false;
  std::atomic<bool> capturing_binding{false};
};

}  // namespace nubrel::app

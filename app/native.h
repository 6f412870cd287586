// The application's one shared state, built by set-up and reached by reference counting from
// every command and task. Its mutexes are held only to copy, test or replace a value.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
#include "audio-engine/session/voice_reconcile.h"
#include "app/ptt/ptt_state.h"
#include "app/window_geometry.h"
#include "base/async_lock.h"
#include "base/build_info.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/uuid_codec.h"
#include "base/wake_signal.h"
#include "radio/radio_runtime.h"
#include "service/account.h"
#include "service/account_state.h"
#include "service/service_state.h"
#include "settings/preferences.h"

namespace nubrel::app {

inline constexpr char kDefaultOrganizationName[] = "Organisation";
inline constexpr char kOverlayBackend[] = "WebView";

// Builds the engine around its voice room session, whose state is `Native`'s own.
using EngineBuilder =
    std::function<std::shared_ptr<audio_engine::Engine>(audio_engine::session::ReconcileState)>;

// What set-up hands to the constructor; every other member starts empty, free or zero.
struct NativeParts {
  std::shared_ptr<AppHandle> app;
  // The address, HTTP client, session and sign-in lock of the service client.
  std::shared_ptr<service::ServiceState> service;
  // Called once, by the constructor.
  EngineBuilder audio_engine;
  std::shared_ptr<radio::RadioRuntime> radio_runtime;
  settings::Preferences prefs;
  std::optional<WindowGeometry> window_geometry;
};

struct Native {
  explicit Native(NativeParts parts)
      : service(std::move(parts.service)),
        app(std::move(parts.app)),
        radio_runtime(std::move(parts.radio_runtime)),
        prefs(std::move(parts.prefs)),
        audio_engine(
            parts.audio_engine({*service, prefs, account, ptt.latch, *app, std::string(kVersion)})),
        window_geometry(std::move(parts.window_geometry)) {}
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  // The service client's address, HTTP client, session and sign-in lock: their one owner.
  const std::shared_ptr<service::ServiceState> service;
  const std::shared_ptr<AppHandle> app;
  const std::string overlay_backend = kOverlayBackend;
  const std::shared_ptr<radio::RadioRuntime> radio_runtime;
  AsyncLock tool_install_lock;
  Guarded<settings::Preferences> prefs;
  // The names, the network lists, the rooms' rights and speakers, and the refresh's lock.
  service::Account account{kDefaultOrganizationName};
  // The latch, the held inputs and the binding capture, over the preferences and joined networks.
  ptt::PttState ptt{prefs, account.joined_networks, *app};
  // After the state its voice room session holds, so it is built over it and let go first.
  const std::shared_ptr<audio_engine::Engine> audio_engine;
  Guarded<std::optional<WindowGeometry>> window_geometry;
  std::atomic<std::uint64_t> geometry_revision{0};
  const bool overlay_wayland_limited = false;
};

}  // namespace nubrel::app

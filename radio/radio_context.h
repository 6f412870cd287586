// Everything a radio command or task reaches of the running client: the runtime, the library's
// folders, the preferences, the service, the page's events, the broadcast, the file chooser and
// the executors. Set-up builds one; every command and task holds it by reference counting.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/event_sink.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "platform/dialogs/file_chooser.h"
#include "radio/radio_broadcast.h"
#include "radio/radio_app.h"
#include "radio/radio_runtime.h"
#include "settings/preferences_store.h"

namespace nubrel::radio {

template <class T>
using Task = boost::asio::awaitable<T>;

struct RadioTiming {
  // A tool that never ends must not hold `control_lock` for ever.
  std::chrono::steady_clock::duration ffmpeg_check_limit = std::chrono::seconds(10);
  // How long the page may answer "radio-media-ended" with the next media.
  std::chrono::steady_clock::duration media_end_answer = std::chrono::milliseconds(250);
};

struct RadioContext {
  explicit RadioContext(RadioApp radio_app) : app(std::move(radio_app)) {}

  std::shared_ptr<RadioRuntime> runtime;
  RadioApp app;
  std::shared_ptr<Guarded<settings::Preferences>> prefs;
  std::shared_ptr<EventSink> events;
  // The service's API for the signed-in member: the answer's JSON, or one code passed on as it is.
  std::function<Task<Result<Json>>(std::string method, std::string path, std::optional<Json> body)> api_request;
  // Takes the organisation refresh's own lock; never called under `control_lock`.
  std::function<Task<Status>()> refresh_organizations;
  // Saves the preferences held in `prefs` with the edit, which reaches them only once it is on
  // disk; the caller holds no preferences lock.
  std::function<Status(const settings::PreferencesEdit&)> write_preferences;
  std::shared_ptr<RadioBroadcast> broadcast;
  std::shared_ptr<platform::dialogs::FileChooser> file_chooser;
  // Runners run on strands of `tasks`; file work and the chooser on `blocking`.
  boost::asio::any_io_executor tasks;
  boost::asio::any_io_executor blocking;
  RadioTiming timing;
};

// The organisation selected in the preferences, one copy under the preferences lock.
inline std::optional<Uuid> selected_organization(const RadioContext& context) {
  return context.prefs->with([](const settings::Preferences& prefs) { return prefs.organization; });
}

}  // namespace nubrel::radio

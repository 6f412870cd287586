#include "radio/library_commands.h"

#include <algorithm>
#include <exception>
#include <type_traits>

#include "base/runtime.h"
#include "radio/library_store.h"
#include "radio/media_import.h"
#include "base/error_codes.h"

namespace nubrel::radio {

namespace {

// A record's text goes to the page as written.
Result<JsonReply> json_reply(std::string compact) { return JsonReply::written(std::move(compact)); }

Result<JsonReply> null_reply(const Status& status) {
  if (!status.ok()) return status.error();
  return Json(nullptr);
}

// Runs the store's work on the blocking pool; a task that fails without a result answers
// `lost`.
template <class Work, class Answer = std::invoke_result_t<Work&>>
Task<Answer> on_blocking_pool(const RadioContext& context, Work work, errc::Code lost) {
  auto guarded = [work = std::move(work), lost]() -> Answer {
    try {
      return work();
    } catch (...) {
      return error(lost);
    }
  };
  auto answer = co_await run_blocking(context.blocking, std::move(guarded));
  co_return answer;
}

}  // namespace

Result<JsonReply> radio_library(const RadioContext& context) {
  NUBREL_TRY(auto library, load_radio_library(context.app));
  return json_reply(radio_library_to_json(library));
}

Task<Result<JsonReply>> radio_remove_media(std::shared_ptr<RadioContext> context, Uuid id) {
  auto work = [app = context->app, id] { return null_reply(remove_radio_media(app, id)); };
  auto answer = co_await on_blocking_pool(*context, std::move(work), errc::radio_library_unavailable);
  co_return answer;
}

Task<Result<JsonReply>> radio_set_media_gain(std::shared_ptr<RadioContext> context, Uuid id, float gain_db) {
  auto work = [app = context->app, id, gain_db] { return set_radio_media_gain(app, id, gain_db); };
  auto stored = co_await on_blocking_pool(*context, std::move(work), errc::radio_library_unavailable);
  if (!stored.ok()) co_return stored.error();
  if (context->runtime->current_broadcast_media() == id) {
    context->runtime->media_gain_db = std::clamp(stored->gain_db, -kMaxMediaGainDb, kMaxMediaGainDb);
  }
  co_return json_reply(radio_media_to_json(*stored));
}

Task<Result<JsonReply>> radio_save_playlist(std::shared_ptr<RadioContext> context, std::optional<Uuid> id,
                                       std::string name, std::vector<Uuid> items, std::optional<bool> repeat) {
  auto work = [app = context->app, id, name = std::move(name), items = std::move(items), repeat]() -> Result<JsonReply> {
    NUBREL_TRY(auto playlist, save_radio_playlist(app, id, name, items, repeat));
    return json_reply(radio_playlist_to_json(playlist));
  };
  auto answer = co_await on_blocking_pool(*context, std::move(work), errc::radio_library_unavailable);
  co_return answer;
}

Task<Result<JsonReply>> radio_delete_playlist(std::shared_ptr<RadioContext> context, Uuid id) {
  auto work = [app = context->app, id] { return null_reply(delete_radio_playlist(app, id)); };
  auto answer = co_await on_blocking_pool(*context, std::move(work), errc::radio_library_unavailable);
  co_return answer;
}

Task<Result<JsonReply>> radio_choose_file(std::shared_ptr<RadioContext> context) {
  auto work = [chooser = context->file_chooser]() -> Result<JsonReply> {
    platform::dialogs::FileFilter audio{"Audio", {std::begin(kChooserExtensions), std::end(kChooserExtensions)}};
    auto path = chooser->choose_file(audio);
    return path ? Json(*path) : Json(nullptr);
  };
  auto answer = co_await on_blocking_pool(*context, std::move(work), errc::radio_file_dialog_failed);
  co_return answer;
}

Task<Result<JsonReply>> radio_import_file(std::shared_ptr<RadioContext> context, std::string path) {
  auto work = [app = context->app, path = std::move(path)]() -> Result<JsonReply> {
    NUBREL_TRY(auto media, import_radio_file(app, path, "LOCAL_FILE", RadioImportDetails{}));
    return json_reply(radio_media_to_json(media));
  };
  auto answer = co_await on_blocking_pool(*context, std::move(work), errc::radio_file_unavailable);
  co_return answer;
}

}  // namespace nubrel::radio

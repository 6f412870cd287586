#include "radio/control_requests.h"

#include "base/error_codes.h"

namespace nubrel::radio {

namespace {

Json optional_integer(std::optional<std::int64_t> value) { return value ? Json(*value) : Json(nullptr); }

// Json objects keep their keys sorted, which is the order these bodies are written in.
Json command_body(const Uuid& organization, Json command) {
  return Json{{"organization_id", uuid_text(organization)}, {"command", std::move(command)}};
}

}  // namespace

Task<Result<std::int64_t>> post_radio_command(const RadioContext& context, std::string_view action,
                                              const RadioMedia* media, std::optional<std::int64_t> position_ms,
                                              std::optional<std::int64_t> revision) {
  auto organization = selected_organization(context);
  if (!organization) co_return error(errc::organization_required);
  Json command = {
      {"type", "radio_control"},
      {"action", action},
      {"title", media ? Json(media->title) : Json(nullptr)},
      {"media_hash", media ? Json(media->sha256) : Json(nullptr)},
      {"duration_ms", media ? optional_integer(media->duration_ms) : Json(nullptr)},
      {"position_ms", optional_integer(position_ms)},
      {"revision", optional_integer(revision)},
  };
  auto reply = co_await context.api_request("POST", kCommandsPath, command_body(*organization, std::move(command)));
  if (!reply.ok()) co_return reply.error();
  auto new_revision = reply->is_object() && reply->contains("revision")
                          ? from_json_value<std::int64_t>((*reply)["revision"])
                          : Result<std::int64_t>(error(errc::invalid_response));
  if (!new_revision.ok()) co_return error(errc::invalid_response);
  co_return *new_revision;
}

Task<Status> post_pause_command(const RadioContext& context, const Uuid& organization, std::int64_t position_ms,
                                std::int64_t revision) {
  Json command = {{"type", "radio_control"}, {"action", "PAUSE"}, {"position_ms", position_ms}, {"revision", revision}};
  auto reply = co_await context.api_request("POST", kCommandsPath, command_body(organization, std::move(command)));
  if (!reply.ok()) co_return reply.error();
  co_return Status{};
}

}  // namespace nubrel::radio

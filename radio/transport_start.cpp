#include "radio/transport_start.h"

#include <algorithm>
#include <cmath>

#include "base/task_handle.h"
#include "platform/livekit/room_url.h"
#include "radio/library_store.h"
#include "radio/playback_runner.h"
#include "service/answer_text.h"
#include "base/error_codes.h"

namespace nubrel::radio {

namespace {

float volume_cap(const Json& reply) {
  auto found = reply.find("max_volume");
  if (found == reply.end() || !found->is_number()) return 1.0f;
  double cap = found->get<double>();
  if (std::isnan(cap)) return 1.0f;
  return static_cast<float>(std::clamp(cap, 0.0, static_cast<double>(kMaxBroadcastVolume)));
}

Json credential_request(const Uuid& organization, std::int64_t revision) {
  return Json{{"organization_id", uuid_text(organization)}, {"revision", revision}};
}

}  // namespace

Result<RadioCredential> read_radio_credential(const Json& reply) {
  if (!reply.is_object()) return error(errc::invalid_response);
  auto url = service::text_member(reply, "url");
  auto token = service::text_member(reply, "token");
  // The token goes to whatever server the URL names, so it must be one we trust to receive it.
  if (!url || !token || !platform::livekit::check_room_url(*url).ok()) return error(errc::invalid_response);
  return RadioCredential{std::move(*url), std::move(*token), volume_cap(reply)};
}

Task<Status> radio_session_credential(std::shared_ptr<RadioContext> context, RadioMedia media,
                                      std::int64_t position_ms, std::int64_t revision) {
  RadioRuntime& runtime = *context->runtime;
  auto transport = co_await runtime.transport_lock.lock();
  if (runtime.current_broadcast_media() == media.id && runtime.radio_revision() == revision &&
      runtime.is_radio_transport_running()) {
    co_return Status{};
  }
  runtime.stop_radio_transport(std::nullopt, true);
  auto organization = selected_organization(*context);
  if (!organization) co_return error(errc::organization_required);
  NUBREL_CO_TRY(auto media_file, radio_media_path(context->app, media.local_path));
  const std::uint64_t generation = runtime.record_transport(media.id, revision, position_ms);

  auto reply = co_await context->api_request("POST", kSessionCredentialPath,
                                             credential_request(*organization, revision));
  if (!reply.ok()) co_return reply.error();
  NUBREL_CO_TRY(auto credential, read_radio_credential(*reply));

  StopSender stop;
  auto receiver = stop.receiver();
  runtime.put_stop_sender(std::move(stop));
  runtime.media_gain_db = std::clamp(media.gain_db, -kMaxMediaGainDb, kMaxMediaGainDb);
  RunnerInputs inputs{std::move(credential), std::move(media_file), media.sha256, media.id, *organization,
                      revision, position_ms, generation};
  auto runner = playback_runner(context, std::move(inputs), std::move(receiver));
  runtime.put_runner(TaskHandle::spawn(context->tasks, std::move(runner)));
  co_return Status{};
}

}  // namespace nubrel::radio

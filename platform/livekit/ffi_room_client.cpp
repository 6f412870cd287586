#include <cstdio>

#include "platform/libraries/private_library.h"
#include "platform/livekit/detail/ffi_call.h"
#include "platform/livekit/detail/ffi_objects.h"
#include "platform/livekit/redact.h"
#include "platform/livekit/room_url.h"

namespace nubrel::platform::livekit {

std::string_view connection_state_name(ConnectionState state) {
  switch (state) {
    case ConnectionState::connected: return "Connected";
    case ConnectionState::reconnecting: return "Reconnecting";
    case ConnectionState::disconnected: break;
  }
  return "Disconnected";
}

namespace detail {
namespace {

class FfiRoomClient final : public RoomClient {
 public:
  FfiRoomClient(FfiLibrary& library, Executor executor) : library_(library), executor_(std::move(executor)) {}

  Task<Result<std::shared_ptr<Room>>> connect(std::string url, std::string token,
                                              RoomOptions options) override {
    if (auto allowed = check_room_url(url); !allowed.ok()) co_return allowed.error();
    proto::FfiRequest request;
    auto* connect = request.mutable_connect();
    connect->set_url(std::move(url));
    connect->set_token(std::move(token));
    connect->mutable_options()->set_auto_subscribe(options.auto_subscribe);
    // A room joined after its caller gave up is left at once: nobody would ever leave it.
    auto leave_late_room = [library = &library_, executor = executor_](std::shared_ptr<OwnedEvent> late) {
      auto& callback = *late->event().mutable_connect();
      if (callback.has_result()) (void)std::make_shared<FfiRoom>(*library, executor, *callback.mutable_result());
    };
    auto done = co_await call(library_, std::move(request), executor_, {}, std::move(leave_late_room));
    if (!done.ok()) co_return done.error() == errc::cancelled ? done.error() : error(errc::room_connect_failed);
    auto& callback = *(*done)->event().mutable_connect();
    if (!callback.has_result()) {
      std::fprintf(stderr, "livekit: connecting failed: %s\n", redact_secrets(callback.error()).c_str());
      co_return error(errc::room_connect_failed);
    }
    auto room = std::make_shared<FfiRoom>(library_, executor_, *callback.mutable_result());
    room->start();
    co_return std::shared_ptr<Room>(std::move(room));
  }

  Result<std::shared_ptr<AudioSource>> create_audio_source(AudioSourceOptions options) override {
    if (options.sample_rate <= 0 || options.channels <= 0 || options.queue_ms < 0)
      return error(errc::audio_source_failed);
    proto::FfiRequest request;
    auto* source = request.mutable_new_audio_source();
    source->set_type(proto::AUDIO_SOURCE_NATIVE);
    source->set_sample_rate(options.sample_rate);
    source->set_num_channels(options.channels);
    source->set_queue_size_ms(options.queue_ms);
    source->mutable_options()->set_echo_cancellation(options.echo_cancellation);
    source->mutable_options()->set_noise_suppression(options.noise_suppression);
    source->mutable_options()->set_auto_gain_control(options.auto_gain_control);
    NUBREL_TRY(auto response, library_.request(request));
    if (!response.has_new_audio_source()) return error(errc::audio_source_failed);
    return std::shared_ptr<AudioSource>(std::make_shared<FfiAudioSource>(
        library_, executor_, take_handle(*response.mutable_new_audio_source()->mutable_source()->mutable_handle()),
        options));
  }

  Result<std::shared_ptr<LocalAudioTrack>> create_audio_track(std::string name,
                                                              std::shared_ptr<AudioSource> source) override {
    auto* native = dynamic_cast<FfiAudioSource*>(source.get());
    if (!native) return error(errc::audio_track_failed);
    proto::FfiRequest request;
    request.mutable_create_audio_track()->set_name(name);
    request.mutable_create_audio_track()->set_source_handle(native->handle());
    NUBREL_TRY(auto response, library_.request(request));
    if (!response.has_create_audio_track()) return error(errc::audio_track_failed);
    return std::shared_ptr<LocalAudioTrack>(std::make_shared<FfiLocalAudioTrack>(
        library_, take_handle(*response.mutable_create_audio_track()->mutable_track()->mutable_handle()),
        std::move(name), std::move(source)));
  }

 private:
  FfiLibrary& library_;
  Executor executor_;
};

}  // namespace
}  // namespace detail

void load_room_client_library() { (void)libraries::open_private_library(detail::kFfiLibraryName); }

Result<std::shared_ptr<RoomClient>> make_livekit_room_client(Executor executor) {
  NUBREL_TRY(auto* library, detail::FfiLibrary::instance());
  return std::shared_ptr<RoomClient>(std::make_shared<detail::FfiRoomClient>(*library, std::move(executor)));
}

}  // namespace nubrel::platform::livekit

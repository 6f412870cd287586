#include "platform/livekit/testing/room_waits.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/livekit/testing/tone.h"

namespace nubrel::platform::livekit::testing {

using namespace boost::asio::experimental::awaitable_operators;

Task<std::optional<RoomEvent>> wait_for_event(Room& room, std::function<bool(const RoomEvent&)> wanted,
                                              std::chrono::milliseconds timeout) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, timeout);
  auto search = [&]() -> Task<std::optional<RoomEvent>> {
    for (;;) {
      auto event = co_await room.next_event();
      if (!event.ok()) co_return std::nullopt;
      if (wanted(*event)) co_return std::move(*event);
    }
  };
  auto first = co_await (search() || timer.async_wait(boost::asio::use_awaitable_t<Executor>{}));
  if (first.index() == 0) co_return std::move(std::get<0>(first));
  co_return std::nullopt;
}

Task<std::shared_ptr<RemoteAudioTrack>> wait_for_audio_track(Room& room, std::string identity,
                                                             std::chrono::milliseconds timeout) {
  auto event = co_await wait_for_event(
      room,
      [&](const RoomEvent& e) {
        const auto* subscribed = std::get_if<events::TrackSubscribed>(&e);
        return subscribed && subscribed->participant.identity == identity && subscribed->audio;
      },
      timeout);
  if (!event) co_return nullptr;
  co_return std::get<events::TrackSubscribed>(*event).audio;
}

Task<std::vector<std::int16_t>> collect_audio(RemoteAudioStream& stream, std::chrono::milliseconds duration,
                                              int onset_peak, std::chrono::milliseconds timeout) {
  std::vector<std::int16_t> heard;
  const std::size_t wanted = static_cast<std::size_t>(duration.count()) * 48;
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, timeout);
  auto gather = [&]() -> Task<void> {
    while (heard.size() < wanted) {
      auto frame = co_await stream.next_frame();
      if (!frame.ok()) co_return;
      if (heard.empty() && peak(frame->samples) < onset_peak) continue;
      heard.insert(heard.end(), frame->samples.begin(), frame->samples.end());
    }
  };
  co_await (gather() || timer.async_wait(boost::asio::use_awaitable_t<Executor>{}));
  co_return heard;
}

}  // namespace nubrel::platform::livekit::testing

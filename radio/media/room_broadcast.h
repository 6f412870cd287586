// The broadcast of one library media into the radio room over a connection of its own: FFmpeg
// decodes the file, each 10 ms frame gets the live gain and the limiter, and the audio source's
// 100 ms queue paces the whole at real time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "base/result.h"
#include "platform/livekit/room_client.h"
#include "radio/radio_broadcast.h"

namespace nubrel::radio::media {

inline constexpr char kTrackName[] = "nubrel-radio";

struct BroadcastLimits {
  using Duration = std::chrono::steady_clock::duration;
  Duration connect = std::chrono::seconds(10);
  Duration publish = std::chrono::seconds(10);
  Duration frame = std::chrono::seconds(2);
  Duration close = std::chrono::seconds(2);
  // A decoder that sends nothing for this long, or does not exit this long after its output
  // ended, is taken for hung.
  Duration silence = std::chrono::seconds(15);
};

// A room client for one broadcast; asked afresh on every run, so a client that cannot be made
// fails that broadcast alone.
using RoomClientFactory = std::function<Result<std::shared_ptr<platform::livekit::RoomClient>>()>;

class RoomBroadcast final : public RadioBroadcast {
 public:
  explicit RoomBroadcast(RoomClientFactory client, BroadcastLimits limits = {})
      : client_(std::move(client)), limits_(limits) {}

  boost::asio::awaitable<Status> run(RadioBroadcastRequest& request) override;

 private:
  RoomClientFactory client_;
  BroadcastLimits limits_;
};

}  // namespace nubrel::radio::media

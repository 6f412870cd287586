// One-way audio latency on loopback through the local livekit-server: the time from handing the
// first frame of a tone burst to one client's source to its arrival in the other client's remote
// stream. `make bench` runs it beside the local livekit-server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/room_waits.h"
#include "base/testing/run_task.h"
#include "platform/livekit/testing/tone.h"

namespace nubrel::platform::livekit::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int burst_peak = 2000;

struct Sender {
  std::atomic<bool> stopping{false};
  std::atomic<bool> burst_requested{false};
  std::atomic<Clock::rep> burst_started{0};
  std::atomic<bool> done{false};
};

// Frames at the pace of a microphone, silence except for 50 ms bursts on request.
Task<void> send_paced(std::shared_ptr<AudioSource> source, Sender& sender) {
  ToneGenerator tone(1000, 12000);
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  auto next = Clock::now();
  int burst_frames_left = 0;
  while (!sender.stopping) {
    if (burst_frames_left == 0 && sender.burst_requested.exchange(false)) burst_frames_left = 5;
    AudioFrame frame{burst_frames_left > 0 ? tone.next(480) : std::vector<std::int16_t>(480, 0)};
    if (burst_frames_left == 5) sender.burst_started = Clock::now().time_since_epoch().count();
    if (burst_frames_left > 0) --burst_frames_left;
    if (!(co_await source->capture_frame(std::move(frame))).ok()) break;
    next += 10ms;
    timer.expires_at(next);
    co_await timer.async_wait(boost::asio::use_awaitable_t<Executor>{});
  }
  sender.done = true;
}

// Reads until `quiet` of silence went by, then until the burst arrives; the arrival time.
Task<std::optional<Clock::time_point>> next_burst(RemoteAudioStream& stream, Sender& sender) {
  auto quiet_since = Clock::now();
  while (Clock::now() - quiet_since < 150ms) {
    auto frame = co_await stream.next_frame();
    if (!frame.ok()) co_return std::nullopt;
    if (peak(frame->samples) >= burst_peak / 4) quiet_since = Clock::now();
  }
  sender.burst_requested = true;
  const auto deadline = Clock::now() + 2s;
  while (Clock::now() < deadline) {
    auto frame = co_await stream.next_frame();
    if (!frame.ok()) co_return std::nullopt;
    if (peak(frame->samples) >= burst_peak) co_return Clock::now();
  }
  co_return std::nullopt;
}

void BM_OneWayAudioLatency(benchmark::State& state) {
  auto server = LivekitServer::from_environment();
  if (!server) {
    state.SkipWithError("NUBREL_LIVEKIT_URL is unset: run beside scripts/test-services");
    return;
  }
  boost::asio::thread_pool pool(2);
  const auto room_name = unique_room_name("latency");
  auto sender_client = make_livekit_room_client(pool.get_executor());
  auto receiver_client = make_livekit_room_client(pool.get_executor());
  if (!sender_client.ok() || !receiver_client.ok()) {
    state.SkipWithError("the FFI library is unavailable");
    return;
  }
  auto sender_room = nubrel::testing::run_on_strand(pool.get_executor(),
                                  (*sender_client)->connect(server->url, server->join_token("sender", room_name)));
  auto receiver_room = nubrel::testing::run_on_strand(
      pool.get_executor(), (*receiver_client)->connect(server->url, server->join_token("receiver", room_name)));
  if (!sender_room.ok() || !receiver_room.ok()) {
    state.SkipWithError("cannot join the room");
    return;
  }
  auto source = (*sender_client)->create_audio_source({.sample_rate = 48000, .channels = 1, .queue_ms = 50});
  auto track = (*sender_client)->create_audio_track("microphone", *source);
  auto published = nubrel::testing::run_on_strand(pool.get_executor(), (*sender_room)->publish_track(*track, {}));
  auto remote = nubrel::testing::run_on_strand(pool.get_executor(), wait_for_audio_track(**receiver_room, "sender", 10s));
  auto stream = remote ? remote->open_stream(48000, 1) : Result<std::shared_ptr<RemoteAudioStream>>(error("none"));
  if (!published.ok() || !stream.ok()) {
    state.SkipWithError("cannot publish or subscribe");
    return;
  }
  Sender sender;
  boost::asio::co_spawn(pool, send_paced(*source, sender), boost::asio::detached);

  std::vector<double> latencies_ms;
  for (auto _ : state) {
    auto arrived = nubrel::testing::run_on_strand(pool.get_executor(), next_burst(**stream, sender));
    if (!arrived) {
      state.SkipWithError("a burst did not arrive");
      break;
    }
    const auto started = Clock::time_point(Clock::duration(sender.burst_started.load()));
    const std::chrono::duration<double> latency = *arrived - started;
    state.SetIterationTime(latency.count());
    latencies_ms.push_back(latency.count() * 1000);
  }
  sender.stopping = true;
  while (!sender.done) std::this_thread::sleep_for(5ms);
  (void)nubrel::testing::run_on_strand(pool.get_executor(), (*sender_room)->disconnect());
  (void)nubrel::testing::run_on_strand(pool.get_executor(), (*receiver_room)->disconnect());
  if (!latencies_ms.empty()) {
    std::ranges::sort(latencies_ms);
    const double median = latencies_ms[latencies_ms.size() / 2];
    state.counters["median_ms"] = median;
    std::printf("one-way audio latency on loopback: median %.1f ms over %zu bursts\n", median,
                latencies_ms.size());
  }
}

BENCHMARK(BM_OneWayAudioLatency)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nubrel::platform::livekit::testing

BENCHMARK_MAIN();

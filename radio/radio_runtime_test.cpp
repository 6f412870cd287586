#include "radio/radio_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "base/event_sink.h"
#include "base/testing/run_task.h"
#include "base/timeout.h"
#include "radio/radio_broadcast.h"
#include "radio/testing/test_app.h"

namespace nubrel::radio {
namespace {

const Uuid kMedia = *parse_uuid("8d1f4a52-7b3c-4e9d-a1f0-2c3b4d5e6f70");

void reset(Runtime& tasks, RadioRuntime& runtime) {
  auto resets = [](RadioRuntime& radio) -> boost::asio::awaitable<bool> {
    co_await radio.reset_radio_transport();
    co_return true;
  };
  nubrel::testing::run_task(tasks, resets(runtime));
}

TEST(RadioRuntime, StopClearsActiveAndKeepsOrResetsThePositionWithNothingRunning) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> kept;
    bool reset;
    RadioPlayback after;
  };
  const Case cases[] = {
      {"nothing kept", std::nullopt, false, {7, 4'000, kMedia}},
      {"position kept", 12'345, false, {7, 12'345, kMedia}},
      {"negative position kept as 0", -40, false, {7, 0, kMedia}},
      {"reset", std::nullopt, true, {}},
      {"kept position and reset", 12'345, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RadioRuntime runtime(1.0f);
    runtime.record_transport(kMedia, 7, 4'000);
    ASSERT_TRUE(runtime.active);
    runtime.stop_radio_transport(c.kept, c.reset);
    EXPECT_FALSE(runtime.active);
    EXPECT_EQ(runtime.playback(), c.after);
  }
}

TEST(RadioRuntime, StartsWithTheClampedVolumeAndAnIdleTransport) {
  EXPECT_EQ(RadioRuntime(5.0f).broadcast_volume.load(), 2.0f);
  EXPECT_EQ(RadioRuntime(-1.0f).broadcast_volume.load(), 0.0f);
  RadioRuntime runtime(0.5f);
  EXPECT_EQ(runtime.broadcast_volume.load(), 0.5f);
  EXPECT_EQ(runtime.media_gain_db.load(), 0.0f);
  EXPECT_FALSE(runtime.active);
  EXPECT_FALSE(runtime.is_radio_transport_running());
  EXPECT_EQ(runtime.playback(), RadioPlayback{});
}

// A runner that has returned leaves its handle in the slot, yet counts as not running; the
// next stop takes it out and requests the stop of its signal.
TEST(RadioRuntime, AnEndedRunnerIsNotRunningAndTheStopSignalReachesItsReceiver) {
  Runtime tasks(1, 1);
  RadioRuntime runtime(1.0f);
  StopSender stop;
  auto receiver = stop.receiver();
  runtime.put_stop_sender(std::move(stop));
  auto quick = []() -> boost::asio::awaitable<void> { co_return; };
  runtime.put_runner(TaskHandle::spawn(tasks.task_executor(), quick()));
  for (int i = 0; i < 4000 && runtime.is_radio_transport_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(runtime.is_radio_transport_running());
  EXPECT_FALSE(receiver.stop_requested());
  reset(tasks, runtime);
  EXPECT_TRUE(receiver.stop_requested());
}

TEST(RadioRuntime, CancellingTheRunnerEndsItAtItsNextWait) {
  Runtime tasks(1, 1);
  RadioRuntime runtime(1.0f);
  std::atomic<bool> woke{false};
  auto waits = [&]() -> boost::asio::awaitable<void> {
    co_await sleep_for(std::chrono::seconds(60));
    woke = true;
  };
  auto runner = TaskHandle::spawn(tasks.task_executor(), waits());
  runtime.put_runner(runner);
  EXPECT_TRUE(runtime.is_radio_transport_running());
  reset(tasks, runtime);
  for (int i = 0; i < 4000 && !runner.ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(runner.ended());
  EXPECT_FALSE(woke);
}

// A transport that was stopped or replaced, but has not reached its next suspension yet, must
// not move the position of the transport after it, nor speak to the page.
TEST(RadioRuntime, AStaleTransportWritesNoPositionAndEmitsNoEvent) {
  auto runtime = std::make_shared<RadioRuntime>(1.0f);
  auto events = std::make_shared<RecordingEventSink>();
  radio::testing::TestApp app;
  OnAir first(runtime, runtime->record_transport(kMedia, 3, 0), events, app.app());
  first.record_position(1'000);
  first.emit("radio-progress", "{}");
  EXPECT_EQ(runtime->playback().position_ms, 1'000);

  struct Case {
    const char* name;
    std::function<void()> moves_on;
    std::int64_t position_after;
  };
  const Case cases[] = {
      {"stopped, position kept", [&] { runtime->stop_radio_transport(2'000, false); }, 2'000},
      {"replaced", [&] { runtime->record_transport(kMedia, 4, 9'000); }, 9'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnAir current(runtime, runtime->record_transport(kMedia, 3, 0), events, app.app());
    c.moves_on();
    current.record_position(5'000);
    current.emit("radio-progress", "{}");
    runtime->end_transport(current.generation(), 3);
    EXPECT_EQ(runtime->playback().position_ms, c.position_after);
  }
  EXPECT_EQ(events->events().size(), 1u);
  // Only the replacing transport's own end clears `active`.
  EXPECT_TRUE(runtime->active);
}

}  // namespace
}  // namespace nubrel::radio

// Starts, stops and resets from many tasks at once while broadcasts write positions and emit
// events; run under ThreadSanitizer by the test suites. The service is answered in-process: the
// locks and the runner slot are under test here, not the requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/testing/run_task.h"
#include "radio/control_requests.h"
#include "base/event_sink.h"
#include "radio/testing/eventually.h"
#include "radio/testing/scripted_broadcast.h"
#include "radio/testing/test_app.h"
#include "radio/transport_start.h"

namespace nubrel::radio {
namespace {

using testing::eventually;

constexpr int kTasks = 6;
constexpr int kRounds = 40;

TEST(RadioTransportStress, StartsAndStopsFromManyTasksLeaveOneConsistentTransport) {
  Runtime runtime(4, 2);
  testing::TestApp app;
  auto broadcast = std::make_shared<testing::ScriptedBroadcast>(true);
  auto events = std::make_shared<RecordingEventSink>();
  auto context = std::make_shared<RadioContext>(app.app());
  context->runtime = std::make_shared<RadioRuntime>(1.0f);
  settings::Preferences prefs = settings::default_preferences();
  prefs.organization = random_uuid();
  context->prefs = std::make_shared<Guarded<settings::Preferences>>(prefs);
  context->events = events;
  context->api_request = [](std::string, std::string path, std::optional<Json>) -> Task<Result<Json>> {
    if (path == kSessionCredentialPath) co_return Json{{"url", "wss://radio.test"}, {"token", "t"}};
    co_return Json{{"revision", 1}};
  };
  context->broadcast = broadcast;
  context->tasks = runtime.task_executor();
  context->blocking = runtime.blocking_executor();

  std::vector<RadioMedia> media(2);
  for (std::size_t i = 0; i < media.size(); ++i) {
    media[i].id = random_uuid();
    media[i].sha256 = std::string(64, static_cast<char>('a' + i));
    std::filesystem::create_directories(app.media());
    media[i].local_path = (app.media() / (media[i].sha256 + ".mp3")).string();
    nubrel::testing::write_file(media[i].local_path, "fake");
  }
  auto worker = [&](int index) -> Task<bool> {
    RadioRuntime& radio = *context->runtime;
    for (int round = 0; round < kRounds; ++round) {
      switch ((index + round) % 4) {
        case 0: {
          auto control = co_await radio.control_lock.lock();
          auto started = co_await radio_session_credential(context, media[round % 2], round * 100, round % 3);
          static_cast<void>(started);
          break;
        }
        case 1:
          co_await radio.reset_radio_transport();
          break;
        case 2: {
          auto control = co_await radio.control_lock.lock();
          auto transport = co_await radio.transport_lock.lock();
          radio.stop_radio_transport(round, false);
          break;
        }
        default:
          if (radio.current_broadcast_media() == media[0].id) radio.media_gain_db = static_cast<float>(round % 12);
          radio.broadcast_volume = static_cast<float>(round % 3);
          static_cast<void>(radio.is_radio_transport_running());
          static_cast<void>(radio.playback());
          co_await sleep_for(std::chrono::milliseconds(1));
      }
    }
    co_return true;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kTasks; ++i) {
    threads.emplace_back([&, i] { nubrel::testing::run_task(runtime, worker(i)); });
  }
  for (auto& thread : threads) thread.join();

  auto resets = [](std::shared_ptr<RadioRuntime> radio) -> Task<bool> {
    co_await radio->reset_radio_transport();
    co_return true;
  };
  nubrel::testing::run_task(runtime, resets(context->runtime));
  const auto events_at_reset = events->events().size();
  ASSERT_TRUE(eventually([&] { return broadcast->live_runs() == 0; }));
  EXPECT_EQ(events->events().size(), events_at_reset) << "a stopped transport spoke after its stop";
  EXPECT_FALSE(context->runtime->is_radio_transport_running());
  EXPECT_FALSE(context->runtime->active);
  EXPECT_EQ(context->runtime->playback(), RadioPlayback{});
  EXPECT_GT(broadcast->requests().size(), 0u);
}

}  // namespace
}  // namespace nubrel::radio

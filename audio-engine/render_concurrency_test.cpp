// Producers and controls against the output callback on other threads; run under
// ThreadSanitizer by scripts/suites.d.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio-engine/detail/audio_engine.h"
#include "audio-engine/detail/mixer_handoff.h"
#include "audio-engine/testing/mixer_fixture.h"

namespace nubrel::audio_engine {
namespace {

using namespace testing;

// Generous: on a loaded machine under ThreadSanitizer a thread may starve for seconds.
template <class Condition>
bool wait_until(Condition done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(RenderConcurrencyTest, PushingAndControllingWhileTheOutputRenders) {
  auto engine = create_audio_engine();
  auto render = make_output_callback(engine->mixer(), 2, 44100);
  std::atomic<bool> done = false;
  std::atomic<int> rendered = 0;

  std::thread output([&] {
    std::vector<float> buffer(882);
    while (!done) {
      render({platform::sound::SampleFormat::f32, buffer.data(), buffer.size()});
      ++rendered;
    }
  });
  std::thread producer([&] {
    auto frame = steady(480, kTenth);
    for (int i = 0; i < 600; ++i) {
      std::lock_guard lock(engine->mixer()->lock);
      engine->mixer()->mixer.push_source_samples(bus(std::uint8_t(i % 4)), "remote", "alice", frame);
    }
  });
  for (int i = 0; i < 200; ++i) {
    engine->publish_transmit_state(i % 2 ? TransmitTarget::to(bus(1)) : TransmitTarget::none());
    engine->apply_bus_settings(bus(std::uint8_t(i % 4)), settings::BusSettings{.priority = i % 3, .policy = settings::MixPolicy(i % 3)});
    engine->apply_participant_volume("alice", float(i % 5) / 2);
    if (i % 40 == 0) engine->play_network_change_cue();
  }
  producer.join();
  while (rendered < 100) std::this_thread::yield();
  done = true;
  output.join();
  EXPECT_GE(engine->collect_mixer_diagnostics().streams, 4u);
}

// For every 10 ms block the output renders, the producer adds 16 sources on buses panned right or
// removes them again, while a reference source panned left plays throughout. A block whose left
// side is not exactly the reference was lost: to a busy lock, or to a half-changed source list.
// The producer runs at most three blocks ahead, so the reference neither runs dry nor overflows
// however the threads are scheduled: while the output is slow, the drift correction spends the
// lead down to the start fill, and once the output catches up it plays the lead's blocks out of
// what is left (a lead of eight ran the reference dry).
TEST(RenderConcurrencyTest, AddingAndRemovingSixteenSourcesEveryBlockLosesNoBlock) {
  constexpr int kBlocks = 10000;
  constexpr int kSources = 16;
  constexpr int kLead = 3;
  auto guarded = std::make_shared<GuardedMixer>();
  Mixer& mixer = guarded->mixer;
  const Uuid reference = bus(0);
  {
    std::lock_guard lock(guarded->lock);
    mixer.set_bus_settings(reference, settings::BusSettings{.pan = -1});
    for (std::uint8_t b = 1; b <= 4; ++b) mixer.set_bus_settings(bus(b), settings::BusSettings{.pan = 1});
    mixer.push_source_samples(reference, "reference", std::nullopt, steady(2 * kStartFill, kTenth));
  }
  std::vector<std::string> names;
  for (int s = 0; s < kSources; ++s) names.push_back("participant-" + std::to_string(s) + ":track");
  std::atomic<int> rounds = 0, rendered = 0;
  std::atomic<bool> stalled = false;

  std::jthread producer([&] {
    const auto frame = steady(kBlockFrames, kTenth);
    // Every fourth source arrives with enough to play at once, the others with their first frame.
    const auto playing = steady(kStartFill, kTenth);
    for (int round = 0; round < kBlocks; ++round) {
      if (!wait_until([&] { return rendered >= round - kLead || stalled; })) stalled = true;
      if (stalled) return;
      {
        std::lock_guard lock(guarded->lock);
        mixer.push_source_samples(reference, "reference", std::nullopt, frame);
      }
      for (int s = 0; s < kSources; ++s) {
        const Uuid churned = bus(std::uint8_t(1 + s % 4));
        std::lock_guard lock(guarded->lock);
        if (round % 2 == 0) {
          mixer.push_source_samples(churned, names[s], names[s], s % 4 == 0 ? playing : frame);
        } else {
          mixer.remove_remote_source(churned, names[s]);
        }
      }
      rounds = round + 1;
    }
  });

  auto render = make_output_callback(guarded, 2, 48000);
  std::vector<float> buffer(kBlockFloats);
  int lost = 0;
  for (int block = 0; block < kBlocks; ++block) {
    if (!wait_until([&] { return rounds > block || stalled; })) stalled = true;
    if (stalled) break;
    render({platform::sound::SampleFormat::f32, buffer.data(), buffer.size()});
    bool heard = true;
    for (std::size_t frame = 0; frame < kBlockFrames; ++frame) heard = heard && buffer[2 * frame] == kTenthLevel;
    lost += heard ? 0 : 1;
    rendered = block + 1;
  }
  producer.join();
  ASSERT_FALSE(stalled);
  EXPECT_EQ(lost, 0);
}

// A source refilled whole, over and over, discards its oldest samples while the output reads
// them. The producer waits out each pass that may still read the slots it reuses, so reader and
// writer never touch one slot (ThreadSanitizer checks) and neither side is left waiting for good.
TEST(RenderConcurrencyTest, AnOverflowingSourceDiscardsWhileTheOutputReadsIt) {
  constexpr int kBlocks = 2000;
  Mixer mixer;
  std::atomic<int> rendered = 0;
  std::jthread output([&](std::stop_token stop) {
    Block block{};
    while (!stop.stop_requested()) {
      mixer.render_mixer(block);
      ++rendered;
    }
  });
  const auto refill = steady(kSourceCapacity, kTenth);
  // Counting pushes too: a starved producer must still refill a full ring at least once.
  for (int pushes = 0; rendered < kBlocks || pushes < kBlocks; ++pushes) {
    mixer.push_source_samples(bus(1), "refilled", std::nullopt, refill);
  }
  output.request_stop();
  output.join();
  EXPECT_GT(mixer.source(bus(1), "refilled")->dropped_samples, 0u);
}

struct FreeLog {
  std::atomic<std::thread::id> reader;
  std::atomic<int> freed = 0;
  std::atomic<int> freed_by_reader = 0;
};

struct Probe {
  Probe(int serial, FreeLog& log) : serial(serial), log(&log) {}
  Probe(Probe&& other) noexcept : serial(other.serial), log(std::exchange(other.log, nullptr)) {}
  ~Probe() {
    if (log == nullptr) return;
    ++log->freed;
    if (std::this_thread::get_id() == log->reader.load()) ++log->freed_by_reader;
  }
  int serial;
  FreeLog* log;
};

// The reader on the output thread never frees a value and never goes back to an older one; what
// it has moved past is freed by the publisher, so at most its current value and one unseen value
// are left.
TEST(RenderConcurrencyTest, HandedOffValuesAreFreedOnlyByThePublisher) {
  constexpr int kValues = 20000;
  FreeLog log;
  Handoff<Probe> handoff;
  std::atomic<bool> done = false;
  std::atomic<int> older = 0;
  std::jthread reader([&] {
    log.reader = std::this_thread::get_id();
    int last = -1;
    while (!done) {
      if (const Probe* latest = handoff.take()) {
        if (latest->serial < last) ++older;
        last = latest->serial;
      }
    }
  });
  ASSERT_TRUE(wait_until([&] { return log.reader.load() != std::thread::id(); }));
  for (int serial = 0; serial < kValues; ++serial) handoff.publish(Probe(serial, log));
  done = true;
  reader.join();
  handoff.collect();
  EXPECT_EQ(log.freed_by_reader, 0);
  EXPECT_EQ(older, 0);
  EXPECT_GE(log.freed, kValues - 2);
}

}  // namespace
}  // namespace nubrel::audio_engine

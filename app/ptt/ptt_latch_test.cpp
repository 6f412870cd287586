#include "app/ptt/ptt_latch.h"

#include <gtest/gtest.h>

#include "app/ptt/testing/test_inputs.h"

namespace nubrel::app::ptt {
namespace {

using testing::kX;
using testing::kY;

const PttLatch kEmpty{};

PttLatch latched(std::string source, const Uuid& on) { return PttLatch{std::move(source), on}; }

TEST(PttLatch, PressesStepTheLatchByModeAndPermission) {
  struct Case {
    const char* name;
    PttLatch before;
    std::string source;
    Uuid on;
    bool toggle;
    bool allowed;
    PressOutcome outcome;
    PttLatch after;
  };
  const Case cases[] = {
      {"hold engages an empty latch", kEmpty, "raw:a:65", kX, false, true, PressOutcome::accepted,
       latched("raw:a:65", kX)},
      {"toggle engages an empty latch", kEmpty, "screen", kX, true, true, PressOutcome::accepted,
       latched("screen", kX)},
      {"hold keeps the first press, whatever network", latched("raw:a:65", kX), "raw:b:66", kY, false, true,
       PressOutcome::accepted, latched("raw:a:65", kX)},
      {"hold keeps the first press on the same network", latched("raw:a:65", kX), "screen", kX, false, true,
       PressOutcome::accepted, latched("raw:a:65", kX)},
      {"toggle on the latched network ends it", latched("raw:a:65", kX), "raw:b:66", kX, true, true,
       PressOutcome::accepted, kEmpty},
      {"toggle on another network switches to it", latched("raw:a:65", kX), "raw:b:66", kY, true, true,
       PressOutcome::accepted, latched("raw:b:66", kY)},
      {"refused on an empty latch", kEmpty, "screen", kX, false, false, PressOutcome::refused, kEmpty},
      {"refused toggle off keeps it latched", latched("raw:a:65", kX), "raw:a:65", kX, true, false,
       PressOutcome::refused, latched("raw:a:65", kX)},
      {"refused toggle switch keeps it", latched("raw:a:65", kX), "raw:b:66", kY, true, false,
       PressOutcome::refused, latched("raw:a:65", kX)},
  };
  for (const auto& c : cases) {
    PttLatch latch = c.before;
    EXPECT_EQ(press_ptt_latch(latch, c.source, c.on, c.toggle, c.allowed), c.outcome) << c.name;
    EXPECT_EQ(latch, c.after) << c.name;
  }
}

TEST(PttLatch, ReleasesEndOnlyWhatTheirSourceOrNetworkHolds) {
  struct Case {
    const char* name;
    PttLatch before;
    std::string source;
    bool toggle;
    PttLatch after;
  };
  const Case cases[] = {
      {"hold: the holder's release ends it", latched("raw:a:65", kX), "raw:a:65", false, kEmpty},
      {"hold: another key's release changes nothing", latched("raw:a:65", kX), "raw:b:66", false,
       latched("raw:a:65", kX)},
      {"hold: the button cannot end a key's hold", latched("raw:a:65", kX), "screen", false,
       latched("raw:a:65", kX)},
      {"hold: a key cannot end the button's hold", latched("screen", kX), "raw:a:65", false, latched("screen", kX)},
      {"hold: a prefix of the holder is another source", latched("raw:a:65", kX), "raw:a:6", false,
       latched("raw:a:65", kX)},
      {"toggle: even the holder's release changes nothing", latched("raw:a:65", kX), "raw:a:65", true,
       latched("raw:a:65", kX)},
      {"nothing latched", kEmpty, "screen", false, kEmpty},
  };
  for (const auto& c : cases) {
    PttLatch latch = c.before;
    release_ptt_latch_source(latch, c.source, c.toggle);
    EXPECT_EQ(latch, c.after) << c.name;
  }

  PttLatch latch = latched("screen", kX);
  release_ptt_latch_network(latch, kY);
  EXPECT_EQ(latch, latched("screen", kX)) << "another network";
  release_ptt_latch_network(latch, kX);
  EXPECT_EQ(latch, kEmpty) << "the latched network";
}

TEST(PttLatch, ToggleFollowsTheNetworkNotTheSource) {
  PttLatch latch;
  press_ptt_latch(latch, "raw:a:65", kX, true, true);
  press_ptt_latch(latch, "raw:b:66", kY, true, true);
  EXPECT_EQ(latch, latched("raw:b:66", kY));
  press_ptt_latch(latch, "raw:a:65", kY, true, true);
  EXPECT_EQ(latch, kEmpty);
}

}  // namespace
}  // namespace nubrel::app::ptt

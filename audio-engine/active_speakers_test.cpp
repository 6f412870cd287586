#include "audio-engine/detail/active_speakers.h"

#include <gtest/gtest.h>

namespace nubrel::audio_engine {
namespace {

using namespace std::chrono_literals;
using Names = std::optional<std::vector<std::string>>;

TEST(ActiveSpeakersTest, ASpeakerStaysFor449MillisecondsAfterTheLastVoicedFrame) {
  const Instant start{};
  struct Case {
    std::chrono::milliseconds later;
    bool speaking;
    Names returned;
  };
  for (const auto& [later, speaking, returned] :
       {Case{449ms, false, std::nullopt}, Case{450ms, false, Names(std::vector<std::string>{})},
        Case{449ms, true, Names{{"Alice", "Bob"}}}, Case{450ms, true, Names{{"Bob"}}}}) {
    SCOPED_TRACE(later.count());
    ActiveSpeakers set;
    EXPECT_EQ(update_speaker(set, "p1", "Alice", true, start), (Names{{"Alice"}}));
    EXPECT_EQ(update_speaker(set, "p2", "Bob", speaking, start + later), returned);
  }
}

TEST(ActiveSpeakersTest, ASilentFrameDoesNotRefreshTheTime) {
  const Instant start{};
  ActiveSpeakers set;
  update_speaker(set, "p1", "Alice", true, start);
  EXPECT_EQ(update_speaker(set, "p1", "Alice", false, start + 300ms), std::nullopt);
  EXPECT_EQ(update_speaker(set, "p1", "Alice", false, start + 450ms), Names(std::vector<std::string>{}));
}

TEST(ActiveSpeakersTest, NamesAreSortedOnceEachAndOnlyChangesAreReturned) {
  const Instant now{};
  ActiveSpeakers set;
  EXPECT_EQ(update_speaker(set, "p2", "Zoe", true, now), (Names{{"Zoe"}}));
  EXPECT_EQ(update_speaker(set, "p1", "Alice", true, now), (Names{{"Alice", "Zoe"}}));
  EXPECT_EQ(update_speaker(set, "p3", "Alice", true, now), std::nullopt);
  EXPECT_EQ(remove_speaker(set, "p1"), std::nullopt);
  EXPECT_EQ(remove_speaker(set, "p3"), (Names{{"Zoe"}}));
  EXPECT_EQ(remove_speaker(set, "p2"), Names(std::vector<std::string>{}));
  EXPECT_EQ(remove_speaker(set, "p2"), std::nullopt);
}

TEST(ActiveSpeakersTest, AnEntryNewerThanNowCountsAsJustHeard) {
  const Instant start{};
  ActiveSpeakers set;
  update_speaker(set, "p1", "Alice", true, start + 1s);
  EXPECT_EQ(update_speaker(set, "p2", "Bob", false, start), std::nullopt);
  EXPECT_EQ(set.entries.size(), 1u);
}

}  // namespace
}  // namespace nubrel::audio_engine

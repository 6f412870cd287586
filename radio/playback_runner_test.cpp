#include "radio/playback_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio/control_commands.h"
#include "radio/testing/radio_fixture.h"

namespace nubrel::radio {
namespace {

using testing::eventually;
using testing::ScriptedBroadcast;

class PlaybackRunner : public testing::RadioFixture {
 protected:
  std::vector<std::string> actions() {
    std::vector<std::string> sent;
    for (const auto& command : radio_commands()) sent.push_back(command["action"]);
    return sent;
  }

  // Every request of the runner has been made once it has ended.
  void wait_for_end() { ASSERT_TRUE(eventually([&] { return !running(); })); }
};

TEST_F(PlaybackRunner, AStoppedBroadcastEndsWithoutEventOrRequest) {
  const RadioMedia media = add_media("Song", 'a');
  alice_plays(media);
  refresh();
  ASSERT_TRUE(broadcast_->wait_for_runs(1));
  const auto stations = requests_to(testing::kStationPath).size();
  reset_transport();
  EXPECT_TRUE(events_->events_named("radio-error").empty());
  EXPECT_TRUE(events_->events_named("radio-media-ended").empty());
  EXPECT_EQ(requests_to(testing::kStationPath).size(), stations);
  EXPECT_TRUE(actions().empty());
}

TEST_F(PlaybackRunner, AMediaThatEndsOnAChangedStationEndsQuietly) {
  const RadioMedia media = add_media("Song", 'a');
  broadcast_->script({{ScriptedBroadcast::Act::end, ""}});
  auto revision = alice_plays(media);
  // Scripted answers are used in the order they were given: the refresh's, then the runner's
  // own look at the station, which finds another revision.
  serve_station(Json{{"playback_state", "PLAYING"}, {"source_is_me", true}, {"current_media_hash", media.sha256},
                     {"current_position_ms", 0}, {"revision", revision}},
                1);
  serve_station(Json{{"playback_state", "PLAYING"}, {"source_is_me", true}, {"current_media_hash", media.sha256},
                     {"revision", revision + 5}},
                1);
  refresh();
  ASSERT_TRUE(broadcast_->wait_for_runs(1));
  wait_for_end();
  EXPECT_FALSE(active());
  EXPECT_TRUE(events_->events_named("radio-media-ended").empty());
  EXPECT_TRUE(actions().empty());
}

TEST_F(PlaybackRunner, AnUnansweredEndStopsTheRadioAtTheRunnersRevision) {
  context_->timing.media_end_answer = std::chrono::milliseconds(50);
  const RadioMedia media = add_media("Song", 'a');
  broadcast_->script({{ScriptedBroadcast::Act::end, ""}});
  auto revision = alice_plays(media);
  refresh();
  ASSERT_TRUE(eventually([&] { return actions().size() == 1; }));
  auto ended = events_->events_named("radio-media-ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].payload, Json({{"media_id", uuid_text(media.id)}, {"revision", revision}, {"sha256", media.sha256}})
                                  .dump());
  auto stop = radio_commands().back();
  EXPECT_EQ(stop["action"], "STOP");
  EXPECT_EQ(stop["revision"], revision);
  EXPECT_EQ(stop["position_ms"], nullptr);
  EXPECT_EQ(stop["media_hash"], nullptr);
  EXPECT_FALSE(active());
}

// Any failure but the room's is the media's own: played again it would fail again.
TEST_F(PlaybackRunner, AFailureOfTheMediaStopsTheRadioSoNoLaterRefreshPlaysItAgain) {
  for (const auto code : {errc::radio_decode_failed, errc::ffmpeg_unavailable}) {
    SCOPED_TRACE(code);
    events_ = std::make_shared<RecordingEventSink>();
    context_->events = events_;
    const auto commands_before = radio_commands().size();
    const RadioMedia media = add_media("Broken", code == errc::radio_decode_failed ? 'a' : 'b');
    broadcast_->script({{ScriptedBroadcast::Act::fail, code}});
    const auto runs_before = broadcast_->requests().size();
    auto revision = alice_plays(media);
    refresh();
    ASSERT_TRUE(eventually([&] { return radio_commands().size() == commands_before + 1; }));
    auto stop = radio_commands().back();
    EXPECT_EQ(stop["action"], "STOP");
    EXPECT_EQ(stop["revision"], revision);
    auto errors = events_->events_named("radio-error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].payload, Json(code).dump());
    EXPECT_TRUE(events_->events_named("radio-media-ended").empty());
    wait_for_end();

    refresh();  // as the service's event for the stop would
    EXPECT_EQ(broadcast_->requests().size(), runs_before + 1) << "played again";
    EXPECT_EQ(events_->events_named("radio-error").size(), 1u);
    EXPECT_FALSE(active());
  }
}

TEST_F(PlaybackRunner, TheNextPlayWithinTheAnswerTimeKeepsTheRadioGoing) {
  // Long enough for a loaded machine; the page answers as soon as it hears of the end.
  context_->timing.media_end_answer = std::chrono::seconds(5);
  const RadioMedia first = add_media("First", 'a');
  const RadioMedia next = add_media("Next", 'b');
  broadcast_->script({{ScriptedBroadcast::Act::end, ""}});
  alice_plays(first);
  refresh();
  ASSERT_TRUE(eventually([&] { return events_->events_named("radio-media-ended").size() == 1; }));
  auto played = run(radio_play(context_, next.id));
  ASSERT_TRUE(played.ok()) << played.error().text();
  ASSERT_TRUE(broadcast_->wait_for_runs(2));
  EXPECT_EQ(broadcast_->requests()[1].media_id, next.id);
  // The first runner was replaced at its wait; it sends nothing more.
  EXPECT_EQ(actions(), std::vector<std::string>{"PLAY"});
  EXPECT_TRUE(running());
  EXPECT_EQ(events_->events_named("radio-media-ended").size(), 1u);
}

}  // namespace
}  // namespace nubrel::radio

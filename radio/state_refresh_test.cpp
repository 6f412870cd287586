#include "radio/state_refresh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "radio/testing/radio_fixture.h"

namespace nubrel::radio {
namespace {

using testing::eventually;
using testing::ScriptedBroadcast;

class StateRefresh : public testing::RadioFixture {
 protected:
  Json station(std::string_view state, const RadioMedia& media, Json revision, std::int64_t position = 5'000) {
    return Json{{"playback_state", state},          {"source_is_me", true}, {"current_media_hash", media.sha256},
                {"current_position_ms", position}, {"revision", revision}, {"source_kind", "REGISSEUR"}};
  }

  // Starts the transport of `media` at the service's revision and waits for its broadcast.
  std::int64_t on_air(const RadioMedia& media) {
    auto revision = alice_plays(media, 5'000);
    auto runs = broadcast_->requests().size();
    refresh();
    EXPECT_TRUE(broadcast_->wait_for_runs(runs + 1));
    EXPECT_TRUE(running());
    return revision;
  }
};

TEST_F(StateRefresh, FollowsTheStationByItsDecisionTable) {
  enum class After { idle, kept, started, paused_here, paused_kept };
  struct Case {
    const char* name;
    bool running_before;
    std::function<Json(const RadioMedia& media, std::int64_t revision)> answer;
    After after;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no playback_state", false,
       [&](auto& m, auto r) { auto s = station("PLAYING", m, r); s.erase("playback_state"); return s; },
       After::idle, {"radio-state"}},
      {"playing for another member", true,
       [&](auto& m, auto r) { auto s = station("PLAYING", m, r); s["source_is_me"] = false; return s; },
       After::idle, {"radio-state"}},
      {"source_is_me missing", true,
       [&](auto& m, auto r) { auto s = station("PLAYING", m, r); s.erase("source_is_me"); return s; },
       After::idle, {"radio-state"}},
      {"stopped", true, [&](auto& m, auto r) { return station("STOPPED", m, r); }, After::idle, {"radio-state"}},
      {"a state we do not know", true, [&](auto& m, auto r) { return station("BUFFERING", m, r); }, After::idle,
       {"radio-state"}},
      {"null", true, [&](auto&, auto) { return Json(nullptr); }, After::idle, {"radio-state"}},
      {"a fractional revision leaves the running transport", true,
       [&](auto& m, auto) { return station("PLAYING", m, 1.5); }, After::kept, {"radio-state"}},
      {"no revision starts nothing", false,
       [&](auto& m, auto) { auto s = station("PLAYING", m, 0); s.erase("revision"); return s; }, After::idle,
       {"radio-state"}},
      {"a digest in other letter case is not ours", true,
       [&](auto& m, auto r) { auto s = station("PLAYING", m, r); s["current_media_hash"] = std::string(64, 'A'); return s; },
       After::idle, {"radio-error", "radio-state"}},
      {"the same media at the same revision", true, [&](auto& m, auto r) { return station("PLAYING", m, r); },
       After::kept, {"radio-state"}},
      {"playing while nothing runs", false, [&](auto& m, auto r) { return station("PLAYING", m, r, 7'000); },
       After::started, {"radio-state"}},
      {"paused on our media", true, [&](auto& m, auto r) { return station("PAUSED", m, r, 42'000); },
       After::paused_here, {"radio-state"}},
      {"paused on a media we lack", true,
       [&](auto& m, auto r) { auto s = station("PAUSED", m, r, 42'000); s["current_media_hash"] = std::string(64, 'f'); return s; },
       After::paused_kept, {"radio-state"}},
  };
  const RadioMedia media = add_media("Song", 'a');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t revision = c.running_before ? on_air(media) : alice_plays(media, 5'000);
    const std::size_t runs = broadcast_->requests().size();
    const std::size_t credentials = credential_requests();
    const std::size_t events_before = events_->events().size();
    serve_station(c.answer(media, revision));
    refresh();

    std::vector<std::string> names;
    auto all = event_names();
    names.assign(all.begin() + static_cast<std::ptrdiff_t>(events_before), all.end());
    EXPECT_EQ(names, c.events);
    if (c.answer(media, revision).is_null()) {
      EXPECT_EQ(events_->events_named("radio-state").back().payload, "null");
    }
    auto now = playback();
    switch (c.after) {
      case After::idle:
        EXPECT_FALSE(running());
        EXPECT_FALSE(active());
        EXPECT_EQ(now, RadioPlayback{});
        break;
      case After::kept:
        EXPECT_TRUE(running());
        EXPECT_EQ(credential_requests(), credentials);
        EXPECT_EQ(broadcast_->requests().size(), runs);
        break;
      case After::started:
        ASSERT_TRUE(broadcast_->wait_for_runs(runs + 1));
        EXPECT_EQ(broadcast_->requests().back().start_ms, 7'000);
        EXPECT_EQ(broadcast_->requests().back().revision, revision);
        EXPECT_TRUE(active());
        break;
      case After::paused_here:
        EXPECT_FALSE(running());
        EXPECT_FALSE(active());
        EXPECT_EQ(now, (RadioPlayback{revision, 42'000, media.id}));
        break;
      case After::paused_kept:
        EXPECT_FALSE(running());
        EXPECT_EQ(now.position_ms, 42'000);
        EXPECT_EQ(now.media_id, media.id);
        EXPECT_EQ(now.revision, revision);
        break;
    }
    reset_transport();
  }
  // The media that is not in the library is reported to the page before the station.
  auto errors = events_->events_named("radio-error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].payload, "\"radio_media_not_found\"");
}

TEST_F(StateRefresh, TheStationsTitleAndNamesReachThePageWithoutControlsOrBidiOverrides) {
  serve_station(Json{{"playback_state", "STOPPED"}, {"current_title", "Night\u202EDrive\x1B[2J"},
                     {"source_name", "\u2067Bruno\u2069"}, {"network_name", std::string("Ops\0\n", 5)},
                     {"current_media_hash", "ab\ncd"}});
  refresh();
  auto states = events_->events_named("radio-state");
  ASSERT_EQ(states.size(), 1u);
  const Json shown = Json::parse(states[0].payload);
  EXPECT_EQ(shown["current_title"], "NightDrive[2J");
  EXPECT_EQ(shown["source_name"], "Bruno");
  EXPECT_EQ(shown["network_name"], "Ops");
  EXPECT_EQ(shown["current_media_hash"], "ab\ncd") << "no name: passed on unchanged";
}

TEST_F(StateRefresh, StartsTheFirstMediaOfTheDigestAtZeroForANegativePosition) {
  const RadioMedia first = add_media("First", 'c');
  add_media("Copy", 'c');
  auto revision = alice_plays(first);
  serve_station(station("PLAYING", first, revision, -500));
  refresh();
  ASSERT_TRUE(broadcast_->wait_for_runs(1));
  auto request = broadcast_->requests().front();
  EXPECT_EQ(request.media_id, first.id);
  EXPECT_EQ(request.start_ms, 0);
  EXPECT_EQ(playback().revision, revision);
  EXPECT_EQ(playback().media_id, first.id);
}

// What the poller relies on: a start that failed after recording its media stays active with
// no runner, and the next refresh, as the poller makes it, starts the transport.
TEST_F(StateRefresh, AFailedCredentialLeavesTheRuntimeActiveForTheNextRefresh) {
  const RadioMedia media = add_media("Song", 'a');
  auto revision = alice_plays(media, 3'000);
  fault({{"path", "/api/v1/radio/session-credential"}, {"status", 503}, {"body", {{"code", "voice_unavailable"}}},
         {"times", 1}});
  refresh();
  EXPECT_EQ(event_names(), (std::vector<std::string>{"radio-error", "radio-state"}));
  EXPECT_EQ(events_->events_named("radio-error")[0].payload, "\"voice_unavailable\"");
  EXPECT_TRUE(active());
  EXPECT_FALSE(running());
  EXPECT_EQ(playback(), (RadioPlayback{revision, 3'000, media.id}));

  refresh();
  ASSERT_TRUE(broadcast_->wait_for_runs(1));
  EXPECT_TRUE(running());
  EXPECT_EQ(broadcast_->requests()[0].start_ms, 3'000);
}

// A room failure keeps the runtime active, so the same refresh starts it again; any other
// failure ends it.
TEST_F(StateRefresh, RestartsAfterARoomFailureButNotAfterADecodeFailure) {
  const RadioMedia media = add_media("Song", 'a');
  broadcast_->script({{ScriptedBroadcast::Act::fail, errc::radio_livekit_failed}, {ScriptedBroadcast::Act::fail, errc::radio_decode_failed}});
  alice_plays(media);
  refresh();
  ASSERT_TRUE(eventually([&] { return events_->events_named("radio-error").size() == 1; }));
  EXPECT_EQ(events_->events_named("radio-error")[0].payload, "\"radio_livekit_failed\"");
  ASSERT_TRUE(eventually([&] { return !running(); }));
  EXPECT_TRUE(active());

  refresh();
  ASSERT_TRUE(eventually([&] { return events_->events_named("radio-error").size() == 2; }));
  EXPECT_EQ(events_->events_named("radio-error")[1].payload, "\"radio_decode_failed\"");
  ASSERT_TRUE(eventually([&] { return !active(); }));
  EXPECT_EQ(broadcast_->requests().size(), 2u);
}

TEST_F(StateRefresh, ReadsTheCredentialsRoomVolumeCapAndAddress) {
  struct Case {
    const char* name;
    Json reply;
    std::optional<float> cap;  // none: refused as "invalid_response"
  };
  const Case cases[] = {
      {"no cap", {{"url", "wss://radio.example"}, {"token", "t"}}, 1.0f},
      {"a cap in text", {{"url", "wss://radio.example"}, {"token", "t"}, {"max_volume", "loud"}}, 1.0f},
      {"above 2", {{"url", "wss://radio.example"}, {"token", "t"}, {"max_volume", 5}}, 2.0f},
      {"below 0", {{"url", "wss://radio.example"}, {"token", "t"}, {"max_volume", -1}}, 0.0f},
      {"a fraction", {{"url", "ws://localhost:7880"}, {"token", "t"}, {"max_volume", 0.25}}, 0.25f},
      {"ws to a loopback address", {{"url", "ws://[::1]:7880"}, {"token", "t"}}, 1.0f},
      {"ws to another host", {{"url", "ws://radio.example"}, {"token", "t"}}, std::nullopt},
      {"no room address", {{"url", "https://radio.example"}, {"token", "t"}}, std::nullopt},
      {"no token", {{"url", "wss://radio.example"}}, std::nullopt},
  };
  const RadioMedia media = add_media("Song", 'a');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alice_plays(media);
    const auto runs = broadcast_->requests().size();
    const auto errors = events_->events_named("radio-error").size();
    fault({{"path", "/api/v1/radio/session-credential"}, {"status", 200}, {"body", c.reply}, {"times", 1}});
    refresh();
    if (c.cap) {
      ASSERT_TRUE(broadcast_->wait_for_runs(runs + 1));
      EXPECT_EQ(broadcast_->requests().back().max_volume, *c.cap);
      EXPECT_EQ(broadcast_->requests().back().url, c.reply["url"].get<std::string>());
    } else {
      ASSERT_EQ(events_->events_named("radio-error").size(), errors + 1);
      EXPECT_EQ(events_->events_named("radio-error").back().payload, "\"invalid_response\"");
      EXPECT_FALSE(running());
    }
    reset_transport();
  }
}

TEST_F(StateRefresh, WithoutOrganisationOrStationNothingChanges) {
  const RadioMedia media = add_media("Song", 'a');
  on_air(media);
  const auto events = events_->events().size();
  fault({{"path", testing::kStationPath}, {"status", 500}, {"body", {{"code", "internal"}}}, {"times", 1}});
  refresh();
  context_->prefs->with([](settings::Preferences& prefs) { prefs.organization.reset(); });
  refresh();
  EXPECT_EQ(events_->events().size(), events);
  EXPECT_TRUE(running());
}

}  // namespace
}  // namespace nubrel::radio

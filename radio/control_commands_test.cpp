#include "radio/control_commands.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <future>

#include <string>
#include <vector>

#include "platform/process/testing/script.h"
#include "base/error_codes.h"
#include "radio/station.h"
#include "radio/testing/radio_fixture.h"
#include "radio/tools.h"

namespace nubrel::radio {
namespace {

using testing::eventually;

std::string code_of(const Result<Json>& answer) { return answer.ok() ? "ok" : answer.error().text(); }

class ControlCommands : public testing::RadioFixture {
 protected:
  // A station as the service would send it, with our own values.
  Json station(std::string_view state, const RadioMedia& media, std::int64_t revision) {
    return Json{{"playback_state", state},   {"source_is_me", true},      {"current_media_hash", media.sha256},
                {"current_position_ms", 9'000}, {"current_duration_ms", 180'000}, {"revision", revision},
                {"source_kind", "REGISSEUR"}};
  }

  // Alice's client on air with `media` at the service's revision.
  std::int64_t on_air(const RadioMedia& media) {
    auto revision = alice_plays(media, 9'000);
    const auto runs = broadcast_->requests().size();
    refresh();
    EXPECT_TRUE(broadcast_->wait_for_runs(runs + 1));
    return revision;
  }

  void install_ffmpeg(std::string_view body) {
    platform::process::testing::write_script(test_app_.app_folder() / kToolsFolder / tool_file_name("ffmpeg"), body);
  }
};

TEST_F(ControlCommands, PlaySendsTheMediaThenGoesOnAirAndRefreshesTheOrganisation) {
  const RadioMedia media = add_media("Song", 'a', 180'000);
  const RadioMedia untimed = add_media("Untimed", 'b', std::nullopt);
  for (const RadioMedia* chosen : {&media, &untimed}) {
    SCOPED_TRACE(chosen->title);
    const auto before = radio_commands().size();
    const auto runs = broadcast_->requests().size();
    EXPECT_EQ(code_of(run(radio_play(context_, chosen->id))), "ok");
    auto sent = radio_commands();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back(), (Json{{"type", "radio_control"}, {"action", "PLAY"}, {"title", chosen->title},
                                 {"media_hash", chosen->sha256},
                                 {"duration_ms", chosen->duration_ms ? Json(*chosen->duration_ms) : Json(nullptr)},
                                 {"position_ms", 0}, {"revision", nullptr}}));
    ASSERT_TRUE(broadcast_->wait_for_runs(runs + 1));
    auto started = broadcast_->requests().back();
    EXPECT_EQ(started.media_id, chosen->id);
    EXPECT_EQ(started.start_ms, 0);
    EXPECT_EQ(started.revision, station_revision());
  }
  EXPECT_EQ(organization_refreshes_, 2);
}

TEST_F(ControlCommands, PlayFailsAtItsFirstFailingStep) {
  const RadioMedia media = add_media("Song", 'a');
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Uuid media_id;
    std::string_view code;
    bool sent;
  };
  const Case cases[] = {
      {"unknown media", [] {}, random_uuid(), errc::radio_media_not_found, false},
      {"ffmpeg fails, checked before the library", [&] { install_ffmpeg("exit 1"); }, random_uuid(),
       errc::ffmpeg_unavailable, false},
      {"service refuses", [&] { fault({{"path", "/api/v1/commands"}, {"status", 403}, {"body", {{"code", "permission_denied"}}}, {"times", 1}}); },
       media.id, "permission_denied", true},
      {"no revision in the reply", [&] { fault({{"path", "/api/v1/commands"}, {"status", 200}, {"body", {{"revision", 3.0}}}, {"times", 1}}); },
       media.id, errc::invalid_response, true},
      {"no organisation", [&] { context_->prefs->with([](settings::Preferences& p) { p.organization.reset(); }); }, media.id,
       errc::organization_required, false},
  };
  const RadioMedia playing = add_media("On air", 'c');
  auto revision = on_air(playing);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(test_app_.app_folder() / kToolsFolder / tool_file_name("ffmpeg"));
    const auto sent = requests_to("/api/v1/commands").size();
    c.arrange();
    EXPECT_EQ(code_of(run(radio_play(context_, c.media_id))), c.code);
    EXPECT_EQ(requests_to("/api/v1/commands").size(), sent + (c.sent ? 1 : 0));
    // What was on air keeps playing.
    EXPECT_TRUE(running());
    EXPECT_EQ(playback().revision, revision);
  }
  EXPECT_EQ(organization_refreshes_, 0);
}

// A tool that never ends must not hold the radio's control lock: it is killed after the limit.
TEST_F(ControlCommands, PlayGivesUpOnAnFfmpegThatNeverEnds) {
  context_->timing.ffmpeg_check_limit = std::chrono::milliseconds(300);
  const auto pid_file = test_app_.root() / "ffmpeg.pid";
  install_ffmpeg("echo $$ > '" + pid_file.string() + "'; exec sleep 120");
  const RadioMedia media = add_media("Song", 'a');
  EXPECT_EQ(code_of(run(radio_play(context_, media.id))), errc::ffmpeg_unavailable);
  auto pid = std::stoi(nubrel::testing::read_file(pid_file));
  EXPECT_NE(::kill(pid, 0), 0) << "the hung ffmpeg was left running";
  EXPECT_TRUE(radio_commands().empty());
  // The lock is free again.
  EXPECT_TRUE(context_->runtime->control_lock.try_lock().has_value());
}

TEST_F(ControlCommands, PlayAnswersAFailedOrganisationRefreshWhilePlaying) {
  const RadioMedia media = add_media("Song", 'a');
  organization_refresh_ = error("api_unavailable");
  EXPECT_EQ(code_of(run(radio_play(context_, media.id))), "api_unavailable");
  ASSERT_TRUE(broadcast_->wait_for_runs(1));
  EXPECT_TRUE(running());
}

TEST_F(ControlCommands, SeekChecksTheStationAndSendsTheCutTarget) {
  const RadioMedia media = add_media("Song", 'a');
  struct Case {
    const char* name;
    std::function<Json(Json)> station;
    std::int64_t position;
    std::string_view code;
    std::optional<std::int64_t> sent;  // the SEEK's position_ms, none when no SEEK is sent
  };
  auto with = [](const char* key, Json value) {
    return [key, value](Json s) {
      s[key] = value;
      return s;
    };
  };
  auto without = [](const char* key) {
    return [key](Json s) {
      s.erase(key);
      return s;
    };
  };
  const Case cases[] = {
      {"past the duration", [](Json s) { return s; }, 200'000, "ok", 180'000},
      {"at the duration", [](Json s) { return s; }, 180'000, "ok", 180'000},
      {"zero duration", with("current_duration_ms", 0), 200'000, "ok", 200'000},
      {"no duration", without("current_duration_ms"), 200'000, "ok", 200'000},
      {"fractional duration", with("current_duration_ms", 1.5), 200'000, "ok", 200'000},
      {"negative position", [](Json s) { return s; }, -1, errc::invalid_radio_state, std::nullopt},
      {"stopped", with("playback_state", "STOPPED"), 1'000, errc::invalid_radio_state, std::nullopt},
      {"no state", without("playback_state"), 1'000, errc::invalid_radio_state, std::nullopt},
      {"null station", [](Json) { return Json(nullptr); }, 1'000, errc::invalid_radio_state, std::nullopt},
      {"no revision", without("revision"), 1'000, errc::invalid_response, std::nullopt},
      {"fractional revision", with("revision", 2.5), 1'000, errc::invalid_response, std::nullopt},
      {"revision in text", with("revision", "4"), 1'000, errc::invalid_response, std::nullopt},
      {"a media we lack", with("current_media_hash", std::string(64, 'e')), 1'000, errc::radio_media_not_found, std::nullopt},
      {"a media we lack, under the automation",
       [](Json s) {
         s["current_media_hash"] = std::string(64, 'e');
         s["source_kind"] = "AUTOMATION";
         return s;
       },
       1'000, "ok", 1'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto revision = alice_plays(media, 9'000);
    const auto sent = radio_commands().size();
    serve_station(c.station(station("PLAYING", media, revision)));
    EXPECT_EQ(code_of(run(radio_seek(context_, c.position))), c.code);
    auto commands = radio_commands();
    ASSERT_EQ(commands.size(), sent + (c.sent ? 1 : 0));
    if (c.sent) {
      EXPECT_EQ(commands.back(), (Json{{"type", "radio_control"}, {"action", "SEEK"}, {"title", nullptr},
                                       {"media_hash", nullptr}, {"duration_ms", nullptr},
                                       {"position_ms", *c.sent}, {"revision", revision}}));
    }
    reset_transport();
  }
  // Without an organisation the station is not even read.
  context_->prefs->with([](settings::Preferences& p) { p.organization.reset(); });
  EXPECT_EQ(code_of(run(radio_seek(context_, -1))), errc::organization_required);
}

TEST_F(ControlCommands, SeekMovesThisClientsTransportByTheStationsState) {
  const RadioMedia media = add_media("Song", 'a');
  // Playing: the transport restarts at the target under the SEEK's revision.
  on_air(media);
  ASSERT_EQ(code_of(run(radio_seek(context_, 60'000))), "ok");
  ASSERT_TRUE(broadcast_->wait_for_runs(2));
  EXPECT_EQ(broadcast_->requests().back().start_ms, 60'000);
  EXPECT_EQ(broadcast_->requests().back().revision, station_revision());

  // A SEEK reply that repeats the running revision moves nothing here.
  const auto current = station_revision();
  fault({{"path", "/api/v1/commands"}, {"status", 200}, {"body", {{"revision", current}}}, {"times", 1}});
  ASSERT_EQ(code_of(run(radio_seek(context_, 90'000))), "ok");
  EXPECT_EQ(broadcast_->requests().size(), 2u);
  EXPECT_TRUE(running());

  // Paused: nothing is broadcast; the record holds the media, the new revision and the target.
  set_station({{"playback_state", "PAUSED"}});
  ASSERT_EQ(code_of(run(radio_seek(context_, 30'000))), "ok");
  EXPECT_FALSE(running());
  EXPECT_FALSE(active());
  EXPECT_EQ(playback(), (RadioPlayback{station_revision(), 30'000, media.id}));
  EXPECT_EQ(broadcast_->requests().size(), 2u);
}

TEST_F(ControlCommands, PauseAndResumeReadTheStationFirst) {
  const RadioMedia media = add_media("Song", 'a');
  struct Case {
    const char* name;
    bool pause;
    std::function<Json(Json)> station;
    std::string_view code;
    std::optional<std::int64_t> sent_position;  // none when nothing is sent
  };
  auto state = [](const char* text) {
    return [text](Json s) {
      s["playback_state"] = text;
      return s;
    };
  };
  const Case cases[] = {
      {"pause while paused", true, state("PAUSED"), errc::radio_not_playing, std::nullopt},
      {"pause while stopped", true, state("STOPPED"), errc::radio_not_playing, std::nullopt},
      {"pause of another member's playing", true, [](Json s) { s["source_is_me"] = false; return s; }, "ok", 9'000},
      {"pause without position", true, [](Json s) { s.erase("current_position_ms"); return s; }, "ok", 0},
      {"pause at a fractional position", true, [](Json s) { s["current_position_ms"] = 12.5; return s; }, "ok", 0},
      {"pause at a negative position", true, [](Json s) { s["current_position_ms"] = -40; return s; }, "ok", -40},
      {"pause without revision", true, [](Json s) { s["revision"] = nullptr; return s; }, errc::invalid_response, std::nullopt},
      {"resume while playing", false, state("PLAYING"), errc::radio_not_paused, std::nullopt},
      {"resume of a media we lack", false,
       [](Json s) { s["playback_state"] = "PAUSED"; s["current_media_hash"] = std::string(64, 'e'); return s; },
       errc::radio_media_not_found, std::nullopt},
      {"resume at a negative position", false,
       [](Json s) { s["playback_state"] = "PAUSED"; s["current_position_ms"] = -40; return s; }, "ok", 0},
      {"resume at a fractional position", false,
       [](Json s) { s["playback_state"] = "PAUSED"; s["current_position_ms"] = 12.5; return s; }, "ok", 0},
      {"resume without revision", false,
       [](Json s) { s["playback_state"] = "PAUSED"; s["revision"] = nullptr; return s; }, errc::invalid_response, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto revision = on_air(media);
    if (!c.pause) set_station({{"playback_state", "PAUSED"}});
    const auto sent = radio_commands().size();
    const auto runs = broadcast_->requests().size();
    serve_station(c.station(station("PLAYING", media, revision)));
    EXPECT_EQ(code_of(run(c.pause ? radio_pause(context_) : radio_resume(context_))), c.code);
    auto commands = radio_commands();
    ASSERT_EQ(commands.size(), sent + (c.sent_position ? 1 : 0));
    if (c.sent_position && c.pause) {
      EXPECT_EQ(commands.back(), (Json{{"type", "radio_control"}, {"action", "PAUSE"},
                                       {"position_ms", *c.sent_position}, {"revision", revision}}));
      EXPECT_FALSE(running());
      EXPECT_EQ(playback(), RadioPlayback{});
    } else if (c.sent_position) {
      EXPECT_EQ(commands.back()["action"], "RESUME");
      EXPECT_EQ(commands.back()["position_ms"], *c.sent_position);
      EXPECT_EQ(commands.back()["media_hash"], nullptr);
      ASSERT_TRUE(broadcast_->wait_for_runs(runs + 1));
      EXPECT_EQ(broadcast_->requests().back().start_ms, *c.sent_position);
      EXPECT_EQ(broadcast_->requests().back().revision, station_revision());
    } else if (c.pause) {
      EXPECT_TRUE(running());
    }
    reset_transport();
  }
}

TEST_F(ControlCommands, ASecondResumeWaitsAndFindsTheRadioNoLongerPaused) {
  const RadioMedia media = add_media("Song", 'a');
  on_air(media);
  set_station({{"playback_state", "PAUSED"}});
  auto first = std::async(std::launch::async, [&] { return code_of(run(radio_resume(context_))); });
  auto second = std::async(std::launch::async, [&] { return code_of(run(radio_resume(context_))); });
  std::vector<std::string> codes{first.get(), second.get()};
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"ok", std::string(errc::radio_not_paused)}));
}

TEST_F(ControlCommands, StopTakeoverAndReturnSendOneBareActionThenGoOffAir) {
  const RadioMedia media = add_media("Song", 'a');
  for (const char* action : {"STOP", "TAKEOVER", "RETURN_AUTO"}) {
    SCOPED_TRACE(action);
    on_air(media);
    const auto sent = radio_commands().size();
    const auto refreshes = organization_refreshes_.load();
    EXPECT_EQ(code_of(run(radio_off_air_command(context_, action))), "ok");
    auto commands = radio_commands();
    ASSERT_EQ(commands.size(), sent + 1);
    EXPECT_EQ(commands.back(), (Json{{"type", "radio_control"}, {"action", action}, {"title", nullptr},
                                     {"media_hash", nullptr}, {"duration_ms", nullptr}, {"position_ms", nullptr},
                                     {"revision", nullptr}}));
    EXPECT_FALSE(running());
    EXPECT_FALSE(active());
    EXPECT_EQ(playback(), RadioPlayback{});
    EXPECT_EQ(organization_refreshes_, refreshes + 1);
  }
}

TEST_F(ControlCommands, AnOffAirCommandThatFailsLeavesTheTransport) {
  const RadioMedia media = add_media("Song", 'a');
  struct Case {
    const char* name;
    Json fault;
    std::string_view code;
  };
  const Case cases[] = {
      {"refused", {{"status", 409}, {"body", {{"code", "radio_revision_conflict"}}}}, "radio_revision_conflict"},
      {"no revision", {{"status", 200}, {"body", Json::object()}}, errc::invalid_response},
  };
  on_air(media);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json order = c.fault;
    order["path"] = "/api/v1/commands";
    order["times"] = 1;
    fault(order);
    EXPECT_EQ(code_of(run(radio_off_air_command(context_, "TAKEOVER"))), c.code);
    EXPECT_TRUE(running());
  }
  EXPECT_EQ(organization_refreshes_, 0);
  // Accepted, but the refresh fails: the command fails, already off the air.
  organization_refresh_ = error("session_expired");
  EXPECT_EQ(code_of(run(radio_off_air_command(context_, "STOP"))), "session_expired");
  EXPECT_FALSE(running());
  // With nothing on air the record is reset all the same.
  context_->runtime->set_paused_playback(media.id, 4, 1'000);
  organization_refresh_ = Status{};
  EXPECT_EQ(code_of(run(radio_off_air_command(context_, "RETURN_AUTO"))), "ok");
  EXPECT_EQ(playback(), RadioPlayback{});
}

TEST_F(ControlCommands, PlayThenStopMoveTheServicesStation) {
  const RadioMedia media = add_media("Song", 'a');
  ASSERT_EQ(code_of(run(radio_play(context_, media.id))), "ok");
  ASSERT_TRUE(broadcast_->wait_for_runs(1));
  auto seen = run(fetch_station(*context_, *parse_uuid(testing::kOrganization)));
  ASSERT_TRUE(seen.ok());
  EXPECT_EQ((*seen)["playback_state"], "PLAYING");
  EXPECT_EQ((*seen)["source_is_me"], true);
  EXPECT_EQ((*seen)["current_media_hash"], media.sha256);
  EXPECT_EQ((*seen)["revision"], broadcast_->requests()[0].revision);
  EXPECT_EQ(playback().revision, (*seen)["revision"].get<std::int64_t>());

  ASSERT_EQ(code_of(run(radio_off_air_command(context_, "STOP"))), "ok");
  seen = run(fetch_station(*context_, *parse_uuid(testing::kOrganization)));
  ASSERT_TRUE(seen.ok());
  EXPECT_EQ((*seen)["playback_state"], "STOPPED");
  EXPECT_FALSE(running());
}

}  // namespace
}  // namespace nubrel::radio

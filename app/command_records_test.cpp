#include "app/command_records.h"

#include "app/command_table.h"

#include "base/json_read_error.h"

#include <gtest/gtest.h>

#include <boost/uuid/uuid_io.hpp>

namespace nubrel::app {
namespace {

const CommandEntry& command(std::string_view name) {
  const CommandEntry* entry = find_command(name);
  EXPECT_NE(entry, nullptr) << name;
  return *entry;
}

CommandPayload payload(const std::optional<nlohmann::json>& args) {
  if (!args) return std::nullopt;
  return Result<Json>(*args);
}

// What the table's row for `name` says of these arguments.
std::string failure(std::string_view name, const std::optional<nlohmann::json>& args) {
  auto read = command(name).args.check(name, payload(args));
  return read.ok() ? "<accepted>" : read.error().text();
}

template <class Args>
Args read(std::string_view name, const nlohmann::json& args) {
  auto read = read_command_args<Args>(name, payload(args));
  EXPECT_TRUE(read.ok()) << read.error().text();
  return read.value_or(Args{});
}

TEST(CommandArgs, RefusedArgumentsGiveTheWrappedReaderText) {
  constexpr std::string_view kUuid = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  struct Case {
    std::string_view command;
    std::optional<nlohmann::json> args;
    std::string text;
  };
  const Case cases[] = {
      {"ptt", nlohmann::json::object(),
       "invalid args `pressed` for command `ptt`: command ptt missing required key pressed"},
      {"ptt", nlohmann::json(),
       "invalid args `pressed` for command `ptt`: command ptt missing "
       "required key pressed"},
      {"ptt", std::nullopt,
       "invalid args `pressed` for command `ptt`: command ptt expected a value for key pressed "
       "but the IPC call used a bytes payload"},
      {"ptt", nlohmann::json{{"pressed", 1}},
       "invalid args `pressed` for command `ptt`: invalid type: integer `1`, expected a boolean"},
      {"ptt", nlohmann::json{{"pressed", "true"}},
       "invalid args `pressed` for command `ptt`: invalid type: string \"true\", expected a "
       "boolean"},
      {"mute", nlohmann::json{{"microphone", nullptr}, {"deafen", 0}},
       "invalid args `microphone` for command `mute`: invalid type: null, expected a boolean"},
      {"radio_seek", nlohmann::json{{"positionMs", 1500.5}},
       "invalid args `positionMs` for command `radio_seek`: invalid type: floating point "
       "`1500.5`, expected i64"},
      {"radio_seek", nlohmann::json{{"positionMs", 9223372036854775808ull}},
       "invalid args `positionMs` for command `radio_seek`: invalid value: integer "
       "`9223372036854775808`, expected i64"},
      {"overlay_position", nlohmann::json{{"x", 3000000000ll}, {"y", 0}},
       "invalid args `x` for command `overlay_position`: invalid value: integer `3000000000`, "
       "expected i32"},
      {"overlay_position", nlohmann::json{{"x", -2147483649ll}, {"y", 0}},
       "invalid args `x` for command `overlay_position`: invalid value: integer `-2147483649`, "
       "expected i32"},
      {"overlay_dimensions", nlohmann::json{{"width", "1"}, {"height", 2}},
       "invalid args `width` for command `overlay_dimensions`: invalid type: string \"1\", "
       "expected f64"},
      {"radio_play", nlohmann::json{{"media_id", kUuid}},
       "invalid args `mediaId` for command `radio_play`: command radio_play missing required key "
       "mediaId"},
      {"radio_play", nlohmann::json{{"mediaId", 5}},
       "invalid args `mediaId` for command `radio_play`: invalid type: integer `5`, expected a "
       "formatted UUID string"},
      {"radio_save_playlist", nlohmann::json{{"name", "p"}, {"items", kUuid}},
       "invalid args `items` for command `radio_save_playlist`: invalid type: string \"" +
           std::string(kUuid) + "\", expected a sequence"},
      {"set_user_name", nlohmann::json{{"name", nlohmann::json::array()}},
       "invalid args `name` for command `set_user_name`: invalid type: sequence, expected a "
       "string"},
      {"overlay", nlohmann::json{{"mode", "STANDARD"}, {"locked", true}, {"options", 3}},
       "invalid args `options` for command `overlay`: invalid type: integer `3`, expected struct "
       "OverlayOptions"},
      {"save_preferences", nlohmann::json{{"value", {{"compact", "yes"}}}},
       "invalid args `value` for command `save_preferences`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"save_preferences", nlohmann::json::object(),
       "invalid args `value` for command `save_preferences`: command save_preferences missing "
       "required key value"},
      {"save_preferences", nlohmann::json{{"value", nlohmann::json::object()}}, "<accepted>"},
      {"preview_dsp", nlohmann::json{{"value", {{"automatic_gain", true}}}},
       "invalid args `value` for command `preview_dsp`: missing field `gain`"},
      {"api", nlohmann::json{{"method", "GET"}},
       "invalid args `path` for command `api`: command api missing required key path"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.command, c.args), c.text) << c.command;
}

TEST(CommandArgs, AcceptedArgumentsAreReadByName) {
  EXPECT_EQ(read<SeekArgs>("radio_seek", {{"positionMs", 1500}}).position_ms, 1500);

  auto position = read<OverlayPositionArgs>("overlay_position", {{"y", 2147483647}, {"x", -20}, {"extra", "ignored"}});
  EXPECT_EQ(position.x, -20);
  EXPECT_EQ(position.y, 2147483647);

  EXPECT_EQ(read<OverlayHeightArgs>("overlay_content_height", {{"height", 120}}).height, 120.0);

  auto gain = read<MediaGainArgs>("radio_set_media_gain",
                                  {{"id", "{67E55044-10B1-426F-9247-BB680E5FE0C8}"}, {"gainDb", -3.5}});
  EXPECT_EQ(boost::uuids::to_string(gain.id), "67e55044-10b1-426f-9247-bb680e5fe0c8");
  EXPECT_EQ(gain.gain_db, -3.5f);

  auto api = read<ApiArgs>("api", {{"path", "/p"}, {"method", "PUT"}, {"body", {{"a", 1}}}});
  EXPECT_EQ(api.body, (nlohmann::json{{"a", 1}}));
}

TEST(CommandArgs, OptionalArgumentsTakeAbsentAndNullAsNone) {
  for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"detailedStats", nullptr}}}) {
    EXPECT_FALSE(read<DiagnosticsArgs>("diagnostics", args).detailed_stats.has_value());
  }
  EXPECT_EQ(read<DiagnosticsArgs>("diagnostics", {{"detailedStats", true}}).detailed_stats, true);
  auto playlist = read<PlaylistArgs>("radio_save_playlist",
                                     {{"id", nullptr},
                                      {"name", "Evening"},
                                      {"items",
                                       {"67e5504410b1426f9247bb680e5fe0c8",
                                        "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}}});
  EXPECT_FALSE(playlist.id.has_value());
  EXPECT_EQ(playlist.items.size(), 2u);
  EXPECT_FALSE(playlist.repeat.has_value());

  EXPECT_FALSE(read<OverlayArgs>("overlay", {{"mode", "HIDDEN"}, {"locked", false}}).options.has_value());
  settings::OverlayOptions options;
  options.opacity = 0.5;
  auto with_options =
      read<OverlayArgs>("overlay", {{"mode", "HIDDEN"}, {"locked", false}, {"options", to_json_value(options)}});
  ASSERT_TRUE(with_options.options.has_value());
  EXPECT_DOUBLE_EQ(with_options.options->opacity, 0.5);

  for (const auto& args : {nlohmann::json{{"path", "/p"}, {"method", "GET"}},
                           nlohmann::json{{"path", "/p"}, {"method", "GET"}, {"body", nullptr}}}) {
    EXPECT_FALSE(read<ApiArgs>("api", args).body.has_value()) << args;
  }
}

TEST(CommandArgs, CommandsWithoutArgumentsAcceptAnyPayload) {
  EXPECT_EQ(failure("login", std::nullopt), "<accepted>");
  EXPECT_EQ(failure("login", nlohmann::json("text")), "<accepted>");
}

TEST(CommandArgs, BadUuidTextsAreRefused) {
  for (std::string_view text :
       {"67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044x10b1-426f-9247-bb680e5fe0c8",
        "{67e55044-10b1-426f-9247-bb680e5fe0c8", "", "zze55044-10b1-426f-9247-bb680e5fe0c8"}) {
    auto refused = failure("radio_play", nlohmann::json{{"mediaId", text}});
    EXPECT_TRUE(refused.starts_with("invalid args `mediaId` for command `radio_play`: UUID parsing failed: "))
        << refused;
  }
}

}  // namespace
}  // namespace nubrel::app

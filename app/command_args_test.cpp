#include "app/command_args.h"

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

RecordReaders object_reader() {
  RecordReaders readers;
  readers["OverlayOptions"] = [](const nlohmann::json& value) -> Result<std::any> {
    if (!value.is_object())
      return error("invalid type: " + json_read::describe_found(value) + ", expected struct OverlayOptions");
    if (value.contains("opacity") && !value["opacity"].is_number()) return error("bad opacity");
    return std::any(value);
  };
  return readers;
}

std::string failure(std::string_view name, const std::optional<nlohmann::json>& args) {
  auto read = read_args(command(name), args, object_reader());
  return read.ok() ? "<accepted>" : read.error().text();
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
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.command, c.args), c.text) << c.command;
}

TEST(CommandArgs, AcceptedArgumentsAreReadInTableOrder) {
  auto seek = read_args(command("radio_seek"), nlohmann::json{{"positionMs", 1500}}, {});
  ASSERT_TRUE(seek.ok());
  EXPECT_EQ(seek->get<int64_t>(0), 1500);

  auto position =
      read_args(command("overlay_position"),
                nlohmann::json{{"x", -20}, {"y", 2147483647}, {"extra", "ignored"}}, {});
  ASSERT_TRUE(position.ok());
  EXPECT_EQ(position->get<int32_t>(0), -20);
  EXPECT_EQ(position->get<int32_t>(1), 2147483647);

  auto height = read_args(command("overlay_content_height"), nlohmann::json{{"height", 120}}, {});
  ASSERT_TRUE(height.ok());
  EXPECT_EQ(height->get<double>(0), 120.0);

  auto gain = read_args(
      command("radio_set_media_gain"),
      nlohmann::json{{"id", "{67E55044-10B1-426F-9247-BB680E5FE0C8}"}, {"gainDb", -3.5}}, {});
  ASSERT_TRUE(gain.ok());
  EXPECT_EQ(boost::uuids::to_string(gain->get<Uuid>(0)), "67e55044-10b1-426f-9247-bb680e5fe0c8");
  EXPECT_EQ(gain->get<float>(1), -3.5f);
}

TEST(CommandArgs, OptionalArgumentsTakeAbsentAndNullAsNone) {
  for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"detailedStats", nullptr}}}) {
    auto read = read_args(command("diagnostics"), args, {});
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->present(0));
  }
  auto playlist = read_args(command("radio_save_playlist"),
                            nlohmann::json{{"id", nullptr},
                                           {"name", "Evening"},
                                           {"items",
                                            {"67e5504410b1426f9247bb680e5fe0c8",
                                             "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}}},
                            {});
  ASSERT_TRUE(playlist.ok());
  EXPECT_FALSE(playlist->optional<Uuid>(0).has_value());
  EXPECT_EQ(playlist->get<std::vector<Uuid>>(2).size(), 2u);
  EXPECT_FALSE(playlist->optional<bool>(3).has_value());

  auto overlay = read_args(command("overlay"),
                           nlohmann::json{{"mode", "HIDDEN"}, {"locked", false}}, object_reader());
  ASSERT_TRUE(overlay.ok());
  EXPECT_FALSE(overlay->present(2));
  auto with_options = read_args(
      command("overlay"),
      nlohmann::json{{"mode", "HIDDEN"}, {"locked", false}, {"options", {{"opacity", 1}}}},
      object_reader());
  ASSERT_TRUE(with_options.ok());
  EXPECT_EQ(with_options->record<nlohmann::json>(2)["opacity"], 1);
}

TEST(CommandArgs, CommandsWithoutArgumentsAcceptAnyPayload) {
  EXPECT_TRUE(read_args(command("login"), std::nullopt, {}).ok());
  EXPECT_TRUE(read_args(command("login"), nlohmann::json("text"), {}).ok());
}

TEST(CommandArgs, BadUuidTextsAreRefused) {
  for (std::string_view text :
       {"67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044x10b1-426f-9247-bb680e5fe0c8",
        "{67e55044-10b1-426f-9247-bb680e5fe0c8", "", "zze55044-10b1-426f-9247-bb680e5fe0c8"}) {
    auto read = read_args(command("radio_play"), nlohmann::json{{"mediaId", text}}, {});
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_TRUE(read.error().text().starts_with(
        "invalid args `mediaId` for command `radio_play`: UUID parsing failed: "))
        << read.error().text();
  }
}

}  // namespace
}  // namespace nubrel::app

#include "app/page_protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/command_records.h"

namespace nubrel::app {
namespace {

enum class Tone { low, high };
std::span<const std::string_view> json_enum_texts(JsonTag<Tone>) {
  static constexpr std::array<std::string_view, 2> kTexts = {"low", "high"};
  return kTexts;
}

struct Level {
  int value = 0;
  std::optional<std::string> label;
};
const JsonRecordTable<Level>& json_record_table(JsonTag<Level>) {
  static const JsonRecordTable<Level> table(
      "Level", {}, {json_required("value", &Level::value), json_field("label", &Level::label)});
  return table;
}

struct SwitchArgs {
  bool on = false;
  std::optional<Uuid> id;
  std::vector<Level> levels;
  std::optional<Level> peak;
  std::map<std::string, float> gains;
  Json raw;
  std::optional<Tone> tone;
  std::vector<Tone> tones;
  bool dashed = false;
};
const JsonRecordTable<SwitchArgs>& json_record_table(JsonTag<SwitchArgs>) {
  static const JsonRecordTable<SwitchArgs> table(
      "SwitchArgs", {},
      {command_arg("on", &SwitchArgs::on), command_arg("id", &SwitchArgs::id),
       command_arg("levels", &SwitchArgs::levels), command_arg("peak", &SwitchArgs::peak),
       command_arg("gains", &SwitchArgs::gains), command_arg("raw", &SwitchArgs::raw),
       command_arg("tone", &SwitchArgs::tone), command_arg("tones", &SwitchArgs::tones),
       command_arg("dash-key", &SwitchArgs::dashed)});
  return table;
}

namespace other {
// Another record of the same name as ::Level.
struct Level {
  bool on = false;
};
const JsonRecordTable<Level>& json_record_table(JsonTag<Level>) {
  static const JsonRecordTable<Level> table("Level", {}, {json_field("on", &Level::on)});
  return table;
}
struct ClashArgs {
  other::Level level;
};
const JsonRecordTable<ClashArgs>& json_record_table(JsonTag<ClashArgs>) {
  static const JsonRecordTable<ClashArgs> table("ClashArgs", {}, {command_arg("level", &ClashArgs::level)});
  return table;
}
}  // namespace other

constexpr std::array<std::string_view, 2> kEvents = {"level-changed", "switched"};
constexpr std::array<std::string_view, 2> kWindows = {"main", "side"};

std::string protocol_of(std::span<const CommandEntry> commands) {
  auto text = page_protocol_typescript(commands, kEvents, kWindows);
  EXPECT_TRUE(text.ok()) << text.error().text();
  return text.ok() ? *text : std::string();
}

TEST(PageProtocol, WritesEachArgumentAsThePageMayAndMustSendIt) {
  const std::array<CommandEntry, 2> commands = {{
      {"switch", CommandMode::sync, args_shape<SwitchArgs>()},
      {"idle", CommandMode::task, args_shape<NoArgs>()},
  }};
  const std::string text = protocol_of(commands);
  const std::map<std::string, std::string> expected = {
      {"a required argument", " on: boolean;"},
      {"an optional argument, which may also be null", " id?: string | null;"},
      {"a list of records, by the record's name", " levels: Level[];"},
      {"an optional record", " peak?: Level | null;"},
      {"a map with text keys", " gains: Record<string, number>;"},
      {"any JSON value", " raw: unknown;"},
      {"an enumeration as its texts", " tone?: \"low\" | \"high\" | null;"},
      {"a list of an enumeration", " tones: (\"low\" | \"high\")[];"},
      {"a key that is no identifier", " \"dash-key\": boolean }"},
      {"a command without arguments", "  idle: Record<string, never>;\n"},
      {"each record once, with its own keys",
       "\nexport interface Level {\n  value: number;\n  label?: string | null;\n}\n"},
      {"every event name", "export type EventName =\n  | \"level-changed\"\n  | \"switched\";\n"},
      {"every window label", "export type WindowLabel = \"main\" | \"side\";\n"},
      {"the command names", "export type CommandName = keyof CommandArgs;\n"},
  };
  for (const auto& [rule, fragment] : expected) {
    EXPECT_NE(text.find(fragment), std::string::npos) << rule << ": no `" << fragment << "` in\n" << text;
  }
  EXPECT_EQ(text.find("interface Level"), text.rfind("interface Level"));
  EXPECT_LT(text.find("  idle:"), text.find("  switch:")) << "commands in name order";
}

TEST(PageProtocol, RefusesTwoRecordsOfOneName) {
  const std::array<CommandEntry, 2> commands = {{
      {"switch", CommandMode::sync, args_shape<SwitchArgs>()},
      {"clash", CommandMode::sync, args_shape<other::ClashArgs>()},
  }};
  auto text = page_protocol_typescript(commands, kEvents, kWindows);
  ASSERT_FALSE(text.ok());
  EXPECT_NE(text.error().text().find("Level"), std::string::npos) << text.error().text();
}

}  // namespace
}  // namespace nubrel::app

#include "app/window_geometry.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/files/atomic_file.h"
#include "platform/files/testing/spoiled_file.h"

namespace nubrel::app {
namespace {

using nubrel::testing::read_file;
using nubrel::testing::TempFolder;
using nubrel::testing::write_file;
using platform::files::FileStep;
using platform::files::inject_file_fault_for_testing;

constexpr char kSaved[] = "{\n  \"x\": 100,\n  \"y\": -80,\n  \"width\": 1280,\n  \"height\": 850,\n  \"maximized\": true\n}";

TEST(WindowGeometryText, WritesTheFiveKeysIndentedWithoutFinalLineBreak) {
  EXPECT_EQ(window_geometry_text({100, -80, 1280, 850, true}), kSaved);
}

TEST(WindowGeometryText, ReadsOnlyWholeValidGeometries) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {kSaved, true},
      {"  [100, -80, 1280, 850, true]\r\n\t", true},
      {R"({"x":100,"y":-80,"width":1280,"height":850,"maximized":true,"extra":{"x":1}})", true},
      {R"({"x":100,"y":-80,"width":1280,"height":850})", false},
      {R"({"x":100,"y":-80,"width":-1280,"height":850,"maximized":true})", false},
      {R"({"x":100.5,"y":-80,"width":1280,"height":850,"maximized":true})", false},
      {R"({"x":100,"y":-80,"width":1280,"height":850,"maximized":1})", false},
      {R"({"x":2147483648,"y":-80,"width":1280,"height":850,"maximized":true})", false},
      {R"({"x":100,"x":100,"y":-80,"width":1280,"height":850,"maximized":true})", false},
      {R"({"x":100,"y":-80,"width":1280,"height":850,"maximized":true} x)", false},
      {"// saved\n{\"x\":100,\"y\":-80,\"width\":1280,\"height\":850,\"maximized\":true}", false},
      {"[100, -80, 1280, 850]", false},
      {"[100, -80, 1280, 850, true, 1]", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto geometry = parse_window_geometry(c.text);
    EXPECT_EQ(geometry.ok(), c.accepted) << c.text;
    if (geometry.ok()) {
      EXPECT_EQ(*geometry, (WindowGeometry{100, -80, 1280, 850, true})) << c.text;
    }
  }
}

TEST(WindowGeometryFile, FallsBackToTheLegacyFolderPastAnUnusableFile) {
  nubrel::testing::TempFolder root;
  auto folder = root / "com.nubrel.app";
  auto candidates = window_geometry_candidates(folder);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[1], root / "fr.torvane.nubrel" / "window.json");

  EXPECT_EQ(read_window_geometry(candidates), std::nullopt);
  std::filesystem::create_directories(root / "fr.torvane.nubrel");
  nubrel::testing::write_file(candidates[1], "[1, 2, 3, 4, false]");
  std::filesystem::create_directories(folder);
  nubrel::testing::write_file(candidates[0], "{\"x\": 1");
  EXPECT_EQ(read_window_geometry(candidates), (WindowGeometry{1, 2, 3, 4, false}));
  nubrel::testing::write_file(candidates[0], "[5, 6, 7, 8, true]");
  EXPECT_EQ(read_window_geometry(candidates), (WindowGeometry{5, 6, 7, 8, true}));
}

TEST(WindowGeometryFile, ASpoiledFileIsPassedOverWithoutBlocking) {
  nubrel::testing::TempFolder root;
  auto candidates = window_geometry_candidates(root / "com.nubrel.app");
  std::filesystem::create_directories(candidates[1].parent_path());
  std::filesystem::create_directories(candidates[0].parent_path());
  nubrel::testing::write_file(candidates[1], "[1, 2, 3, 4, false]");
  for (const auto& spoiled : platform::files::testing::spoiled_files()) {
    platform::files::testing::spoil_file(candidates[0], spoiled.spoil, kWindowStateFileLimit);
    EXPECT_EQ(read_window_geometry(candidates), (WindowGeometry{1, 2, 3, 4, false})) << spoiled.name;
  }
}

TEST(WindowGeometryFile, WriteCreatesTheFolderAndLeavesNoTemporaryFile) {
  nubrel::testing::TempFolder root;
  auto folder = root / "data" / "com.nubrel.app";
  ASSERT_TRUE(write_window_geometry(folder, {100, -80, 1280, 850, true}).ok());
  EXPECT_EQ(nubrel::testing::read_file(folder / "window.json"), kSaved);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST(WindowGeometryFile, FailedWriteKeepsThePreviousFile) {
  nubrel::testing::TempFolder root;
  ASSERT_TRUE(write_window_geometry(root.path(), {1, 2, 3, 4, false}).ok());
  for (auto step : {FileStep::create, FileStep::write, FileStep::flush, FileStep::rename}) {
    inject_file_fault_for_testing(step);
    auto status = write_window_geometry(root.path(), {9, 9, 9, 9, true});
    inject_file_fault_for_testing(std::nullopt);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "config_unavailable");
    EXPECT_EQ(parse_window_geometry(nubrel::testing::read_file(root / "window.json")).value(), (WindowGeometry{1, 2, 3, 4, false}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), {}), 1);
  }
}

}  // namespace
}  // namespace nubrel::app

#include "platform/input/device_links.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/testing/temp_folder.h"

namespace nubrel::platform::input {
namespace {

namespace fs = std::filesystem;

// A /dev/input of a test's own: two event nodes, and by-id links as udev lays them out.
class DeviceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "by-id");
    for (const char* node : {"event3", "event7", "event9"}) std::ofstream(root() / node).put('\n');
    fs::create_symlink("../event3", root() / "by-id" / "usb-Maker_Keyboard-if01-event-kbd");
    fs::create_symlink("../event3", root() / "by-id" / "usb-Maker_Keyboard-event-kbd");
    fs::create_symlink("../event7", root() / "by-id" / "usb-Maker_Pad-event-joystick");
    fs::create_symlink("../gone", root() / "by-id" / "usb-Broken-event-kbd");
  }
  fs::path root() const { return folder_.path(); }
  fs::path by_id() const { return root() / "by-id"; }

 private:
  nubrel::testing::TempFolder folder_;
};

TEST_F(DeviceFolder, ANodeIsNamedByItsFirstLink) {
  EXPECT_EQ(by_id_link((root() / "event3").string(), by_id()),
            (by_id() / "usb-Maker_Keyboard-event-kbd").string());
  EXPECT_EQ(by_id_link((root() / "event7").string(), by_id()),
            (by_id() / "usb-Maker_Pad-event-joystick").string());
}

TEST_F(DeviceFolder, NodesWithoutALinkAndMissingFoldersGiveNothing) {
  EXPECT_EQ(by_id_link((root() / "event9").string(), by_id()), std::nullopt);
  EXPECT_EQ(by_id_link((root() / "event4").string(), by_id()), std::nullopt);
  EXPECT_EQ(by_id_link((root() / "event3").string(), root() / "by-path"), std::nullopt);
}

}  // namespace
}  // namespace nubrel::platform::input

#include "radio/radio_app.h"

#include <gtest/gtest.h>

#include "platform/files/app_folder.h"

namespace nubrel::radio {
namespace {

TEST(RadioApp, EveryContextOfTheProcessSharesOneLibraryLock) {
  auto first = RadioApp::of_this_process();
  auto second = RadioApp::of_this_process();
  auto copy = first;
  EXPECT_EQ(&first.library_lock(), &second.library_lock());
  EXPECT_EQ(&first.library_lock(), &copy.library_lock());
  RadioApp own([] { return platform::files::resolve_app_data_dir(); }, std::nullopt);
  EXPECT_NE(&own.library_lock(), &first.library_lock());

  ASSERT_TRUE(first.program_folder().has_value());
#ifdef _WIN32
  const char* program_name = "nubrel_radio_test.exe";
#else
  const char* program_name = "nubrel_radio_test";
#endif
  EXPECT_TRUE(std::filesystem::exists(*first.program_folder() / program_name));
  auto app_folder = first.app_folder();
  ASSERT_TRUE(app_folder.ok());
  EXPECT_EQ(*app_folder, *platform::files::resolve_app_data_dir());
}

}  // namespace
}  // namespace nubrel::radio

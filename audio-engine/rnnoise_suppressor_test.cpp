#include "audio-engine/rnnoise_suppressor.h"

#include <gtest/gtest.h>

namespace nubrel {
namespace {

TEST(RnnoiseSuppressor, MissingLibraryIsUnavailable) {
  const auto suppressor = create_rnnoise_suppressor("/nonexistent/librnnoise.so");
  ASSERT_FALSE(suppressor.ok());
  EXPECT_EQ(suppressor.error(), "noise_suppressor_unavailable");
}

TEST(RnnoiseSuppressor, LoadsTheProvisionedLibrary) {
  auto suppressor = create_rnnoise_suppressor(rnnoise_library_path());
  ASSERT_TRUE(suppressor.ok()) << rnnoise_library_path();
}

}  // namespace
}  // namespace nubrel

// The real program against the local service: onboarding binds the common push-to-talk key from
// a key pressed on the X server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/testing/program.h"
#include "app/testing/sign_in_fixture.h"

namespace {

using nubrel::app::testing::Program;

class OnboardingGuiTest : public nubrel::app::testing::SignInGuiTest {
 protected:
  OnboardingGuiTest() : SignInGuiTest(NUBREL_ONBOARDING_PROBE) {}
};

TEST_F(OnboardingGuiTest, ThePrimarySlotBindsTheKeyPressedNext) {
  Program program;
  ASSERT_TRUE(program.probe("main", "clicked"));
  ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
  auto onboarding = program.probe("main", "onboarding");
  ASSERT_TRUE(onboarding) << "the first sign-in did not lead to onboarding";
  ASSERT_TRUE(program.probe("main", "capturing"));

  // Raw input sees the keys whatever window has the focus.
  ASSERT_EQ(std::system("timeout 10 xdotool key ctrl+a"), 0);
  auto bound = program.probe("main", "bound");
  ASSERT_TRUE(bound) << "the key press never became a binding";
  // The device by its own name, not its identity.
  EXPECT_EQ((*bound)["shown"], "Virtual core XTEST keyboard · Ctrl + KeyA") << *bound;
  ASSERT_EQ((*bound)["bindings"].size(), 1u) << *bound;
  const auto& binding = (*bound)["bindings"][0];
  EXPECT_EQ(binding["action"], "common");
  EXPECT_EQ(binding["shortcut"], "Ctrl+KeyA");
  EXPECT_EQ(binding["modifier_names"], nubrel::Json::array({"Ctrl"}));
  EXPECT_EQ(binding["device"], "raw:Virtual core XTEST keyboard");
  EXPECT_EQ(binding["device_name"], "Virtual core XTEST keyboard");
}

}  // namespace

// The real program against the local service: signing in through the page stores the session in
// the keyring, and the next start is signed in.
#include <gtest/gtest.h>

#include "app/testing/program.h"
#include "app/testing/sign_in_fixture.h"

namespace {

using nubrel::app::testing::kAlice;
using nubrel::app::testing::Program;

class ServiceGuiTest : public nubrel::app::testing::SignInGuiTest {
 protected:
  ServiceGuiTest() : SignInGuiTest(NUBREL_SIGNIN_PROBE) {}
};

TEST_F(ServiceGuiTest, SigningInThroughThePageLastsOverARestart) {
  {
    Program first;
    ASSERT_GT(first.pid(), 0);
    auto me = first.probe("main", "me");
    ASSERT_TRUE(me) << "the page never asked the service";
    EXPECT_EQ((*me)["error"], "session_required");
    ASSERT_TRUE(first.probe("main", "clicked"));
    ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
    auto signed_in = first.probe("main", "signed-in");
    ASSERT_TRUE(signed_in) << "the page stayed at its welcome";

    auto stored = nubrel::service::read_stored_session(*store_);
    ASSERT_TRUE(stored) << "no session in the keyring";
    EXPECT_FALSE(stored->access_token.empty());
  }

  Program second;
  ASSERT_GT(second.pid(), 0);
  auto me = second.probe("main", "me");
  ASSERT_TRUE(me);
  EXPECT_EQ((*me)["ok"]["id"], kAlice) << *me;
  EXPECT_TRUE(second.probe("main", "signed-in"));
}

}  // namespace

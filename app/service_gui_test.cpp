// The real program against the local service: signing in through the page stores the session in
// the keyring, and the next start is signed in; without a browser, an approval from a shell signs
// in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/testing/program.h"
#include "app/testing/sign_in_fixture.h"
#include "base/testing/temp_folder.h"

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

// The README's way without a browser: the page shows the address, and an approval from a shell
// through the local service's control API completes the sign-in.
TEST_F(ServiceGuiTest, WithoutABrowserThePageShowsTheAddressAndAnApprovalFromAShellSignsIn) {
  // No desktop entry anywhere, so nothing handles https; the schemas, MIME data and icons every
  // desktop has stay, as GTK and GIO misbehave without them.
  nubrel::testing::TempFolder bare;
  std::filesystem::create_directories(bare / "system");
  for (const char* kept : {"glib-2.0", "mime", "icons"}) {
    std::filesystem::create_directory_symlink(std::filesystem::path("/usr/share") / kept, bare / "system" / kept);
  }
  Program program({}, {{"XDG_DATA_HOME", (bare / "data").string()},
                       {"XDG_CONFIG_HOME", (bare / "config").string()},
                       {"XDG_DATA_DIRS", (bare / "system").string()}});
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.probe("main", "clicked"));
  auto address = program.probe("main", "address");
  ASSERT_TRUE(address) << "the page never showed the sign-in address; the program printed:\n"
                        << program.output();
  EXPECT_TRUE(program.wait_for("Failed to launch system browser", std::chrono::seconds(1)));

  const nubrel::Json pending = control("GET", "/control/auth/pending");
  ASSERT_EQ(pending.size(), 1u) << pending;
  EXPECT_NE(address->get<std::string>().find(pending[0]["state"].get<std::string>()), std::string::npos) << *address;
  control("POST", "/control/auth/approve");
  auto signed_in = program.probe("main", "signed-in");
  ASSERT_TRUE(signed_in) << "the approval never completed the sign-in";
  EXPECT_TRUE(nubrel::service::read_stored_session(*store_)) << "no session in the keyring";
}

}  // namespace

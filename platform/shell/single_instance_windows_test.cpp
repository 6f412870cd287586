#include <windows.h>
// Both need windows.h first.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <string>

#include "platform/shell/detail/instance_pipe.h"
#include "platform/shell/single_instance.h"
#include "platform/shell/testing/instance_name.h"

namespace nubrel::platform::shell {
namespace {

std::wstring mutex_name() {
  return L"Local\\com.nubrel.app.instance-test." + std::to_wstring(GetCurrentProcessId());
}

// The SID of the token's user or primary group, as text.
std::wstring token_sid(TOKEN_INFORMATION_CLASS kind) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof buffer;
  const bool read = GetTokenInformation(token, kind, buffer, size, &size);
  CloseHandle(token);
  if (!read) return {};
  PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid
                               : reinterpret_cast<TOKEN_PRIMARY_GROUP*>(buffer)->PrimaryGroup;
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring copy(text);
  LocalFree(text);
  return copy;
}

std::wstring sid_text(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring copy(text);
  LocalFree(text);
  return copy;
}

bool mutex_exists() {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutex_name().c_str());
  if (mutex == nullptr) return false;
  CloseHandle(mutex);
  return true;
}

TEST(SingleInstanceWindows, TheHolderHoldsTheMutexAndAPipeOnlyItsUserMayOpen) {
  EXPECT_EQ(program_instance_name(""), "com.nubrel.app.instance-v2") << "the mutex others look for";
  auto holder = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(holder.ok());
  ASSERT_TRUE((*holder)->first());
  EXPECT_TRUE(mutex_exists());
  EXPECT_TRUE((*holder)->held_by(static_cast<int>(GetCurrentProcessId())));
  EXPECT_FALSE((*holder)->held_by(static_cast<int>(GetCurrentProcessId()) + 4));

  HANDLE client = CreateFileW(detail::instance_pipe_name(testing::test_instance_name()).c_str(), GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  PSID owner = nullptr;
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  ASSERT_EQ(GetSecurityInfo(client, SE_KERNEL_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                            &access, nullptr, &security),
            ERROR_SUCCESS);
  const std::wstring user = token_sid(TokenUser);
  EXPECT_EQ(sid_text(owner), user);
  ASSERT_NE(access, nullptr);
  ASSERT_EQ(access->AceCount, 1) << "one entry: this user's";
  void* entry = nullptr;
  ASSERT_TRUE(GetAce(access, 0, &entry));
  ASSERT_EQ(static_cast<ACE_HEADER*>(entry)->AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(sid_text(&static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart), user);
  LocalFree(security);
  CloseHandle(client);

  (*holder)->listen([](SecondStart) {});
  auto second = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE((*second)->first());
  EXPECT_TRUE((*second)->held_by(static_cast<int>(GetCurrentProcessId())))
      << "the pipe's server answers";

  second->reset();
  holder->reset();
  EXPECT_TRUE(mutex_exists()) << "the mutex lasts as long as the process";
  auto next = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE((*next)->first()) << "the pipe went with its holder";
}

// A pipe of the same name that another owner made first is no instance of this user's: it gets
// no arguments, and a sign-in link among them stays here.
TEST(SingleInstanceWindows, AHandOverRefusesAPipeAnotherOwnerMadeFirst) {
  const std::wstring descriptor = L"O:" + token_sid(TokenPrimaryGroup) + L"D:(A;;GA;;;WD)";
  PSECURITY_DESCRIPTOR security = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      descriptor.c_str(), SDDL_REVISION_1, &security, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
  HANDLE squatter = CreateNamedPipeW(detail::instance_pipe_name(testing::test_instance_name()).c_str(),
                                     PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE, 1, 4096, 4096, 0, &attributes);
  LocalFree(security);
  if (squatter == INVALID_HANDLE_VALUE)
    GTEST_SKIP() << "this token can make no object owned by its group";

  auto second = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE((*second)->first());
  EXPECT_EQ((*second)->hand_over({"C:\\nubrel.exe", "nubrel://auth/complete"}, "C:\\").error(),
            "instance_handover_failed");
  char byte = 0;
  DWORD count = 0;
  EXPECT_FALSE(ReadFile(squatter, &byte, 1, &count, nullptr));
  EXPECT_EQ(count, 0u);
  CloseHandle(squatter);
}

}  // namespace
}  // namespace nubrel::platform::shell

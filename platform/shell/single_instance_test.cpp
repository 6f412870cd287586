#include "platform/shell/single_instance.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/shell/testing/instance_name.h"

namespace nubrel::platform::shell {
namespace {

TEST(SingleInstance, TheHolderTakesASecondStartsArgumentsAndTheNameGoesWithIt) {
  auto holder = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(holder.ok());
  ASSERT_TRUE((*holder)->first());
  std::promise<SecondStart> delivered;
  (*holder)->listen([&](SecondStart start) { delivered.set_value(std::move(start)); });

  auto second = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE((*second)->first());
  // Bytes travel as they are, invalid UTF-8 too: the deep-link reader repairs what it reads.
  const std::vector<std::string> args{"/opt/nubrel", "nubrel://auth/complete", "", "two words",
                                      "caf\xc3\xa9 \xff\xfe"};
  ASSERT_TRUE((*second)->hand_over(args, "/home/someone").ok());
  auto start = delivered.get_future().get();
  EXPECT_EQ(start.args, args);
  EXPECT_EQ(start.cwd, "/home/someone");

  holder->reset();
  EXPECT_EQ((*second)->hand_over(args, "/").error(), "instance_handover_failed") << "no one holds the name";
  auto next = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE((*next)->first()) << "the name went with its holder";
}

TEST(SingleInstance, AHandOverBeyondTheBoundIsRefusedAndTheNextOneIsTaken) {
  auto holder = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(holder.ok());
  std::promise<SecondStart> delivered;
  (*holder)->listen([&](SecondStart start) { delivered.set_value(std::move(start)); });

  auto second = SingleInstance::claim(testing::test_instance_name());
  ASSERT_TRUE(second.ok());
  const std::string oversized((1 << 20) + 1, 'x');
  EXPECT_EQ((*second)->hand_over({"/opt/nubrel", oversized}, "/").error(),
            "instance_handover_failed");
  ASSERT_TRUE((*second)->hand_over({"/opt/nubrel", "nubrel://open"}, "/").ok());
  EXPECT_EQ(delivered.get_future().get().args.back(), "nubrel://open");
}

}  // namespace
}  // namespace nubrel::platform::shell

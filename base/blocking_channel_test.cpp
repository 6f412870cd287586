#include "base/blocking_channel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace nubrel {
namespace {

TEST(BlockingChannel, FullChannelHoldsTheSenderBackUntilTheReceiverTakesOne) {
  BlockingChannel<int> channel(2);
  ASSERT_TRUE(channel.send(1));
  ASSERT_TRUE(channel.send(2));
  EXPECT_FALSE(channel.try_send(99));

  std::thread sender([&] {
    EXPECT_TRUE(channel.send(3));
    EXPECT_TRUE(channel.send(4));
  });
  std::vector<int> received;
  for (int i = 0; i < 4; ++i) received.push_back(*channel.recv());
  sender.join();
  EXPECT_EQ(received, (std::vector<int>{1, 2, 3, 4}));
}

TEST(BlockingChannel, CloseReleasesBlockedThreadsAndDrainsWhatIsLeft) {
  BlockingChannel<int> full(1);
  ASSERT_TRUE(full.send(1));
  std::thread blocked_sender([&] { EXPECT_FALSE(full.send(2)); });
  full.close();
  blocked_sender.join();
  EXPECT_EQ(full.recv(), 1);
  EXPECT_EQ(full.recv(), std::nullopt);

  BlockingChannel<int> empty(1);
  std::thread blocked_receiver([&] { EXPECT_EQ(empty.recv(), std::nullopt); });
  empty.close();
  blocked_receiver.join();
  EXPECT_FALSE(empty.try_send(1));
}

}  // namespace
}  // namespace nubrel

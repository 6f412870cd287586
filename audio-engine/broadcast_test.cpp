#include "audio-engine/broadcast.h"

#include <gtest/gtest.h>

namespace nubrel::audio_engine {
namespace {

using namespace std::chrono_literals;

TEST(BroadcastTest, EveryReceiverSeesWhatWasSentAfterItSubscribed) {
  Broadcast<int> broadcast(64);
  broadcast.send(1);
  auto early = broadcast.subscribe();
  broadcast.send(2);
  auto late = broadcast.subscribe();
  broadcast.send(3);

  EXPECT_EQ(early.try_receive().item, 2);
  EXPECT_EQ(early.try_receive().item, 3);
  EXPECT_EQ(early.try_receive().item, std::nullopt);
  EXPECT_EQ(late.receive_for(0ms).item, 3);
  EXPECT_EQ(late.receive_for(1ms).item, std::nullopt);
}

TEST(BroadcastTest, AReceiverTooFarBehindIsToldHowManyItLostAndGoesOnWithTheOldest) {
  Broadcast<int> broadcast(64);
  auto receiver = broadcast.subscribe();
  for (int i = 0; i < 70; ++i) broadcast.send(i);

  auto first = receiver.try_receive();
  EXPECT_EQ(first.missed, 6u);
  EXPECT_EQ(first.item, 6);
  auto second = receiver.try_receive();
  EXPECT_EQ(second.missed, 0u);
  EXPECT_EQ(second.item, 7);
}

TEST(BroadcastTest, ReceiversReportClosedOnceTheSenderIsGoneAndDrained) {
  std::optional<Broadcast<int>::Receiver> receiver;
  {
    Broadcast<int> broadcast(64);
    receiver.emplace(broadcast.subscribe());
    broadcast.send(1);
  }
  EXPECT_FALSE(receiver->closed());
  EXPECT_EQ(receiver->receive_for(1s).item, 1);
  EXPECT_TRUE(receiver->closed());
  EXPECT_EQ(receiver->receive_for(1s).item, std::nullopt);
}

}  // namespace
}  // namespace nubrel::audio_engine

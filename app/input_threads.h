// The three threads that feed push-to-talk: the input listener, the event pump and the poll
// thread. `InputThreads` owns them; letting it go asks each to stop and joins it.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "app/native.h"
#include "base/blocking_channel.h"
#include "base/result.h"
#include "input-engine/input_event.h"

namespace nubrel::app {

using input_engine::InputChannel;
using input_engine::InputEvent;
using input_engine::kInputChannelCapacity;

// What the input engine and the push-to-talk logic give these threads.
struct InputPorts {
  // Returns on failure, or soon after `stop` is requested.
  std::function<ErrorCode(InputChannel& sender, std::stop_token stop)> input_loop;
  std::function<void(Native& native, const InputEvent& event)> handle_input_event;
  // Returns soon after `stop` is requested.
  std::function<void(std::shared_ptr<Native> native, std::stop_token stop)> input_poll_loop;
};

// A failure writes "Input listener stopped: <code>"; either way the channel closes, which ends
// the pump once it has handed on what the channel still holds.
void input_thread_main(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel,
                       std::stop_token stop = {});
void input_event_pump(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel,
                      std::shared_ptr<Native> native);
void input_poll_thread_main(const InputPorts& ports, std::shared_ptr<Native> native, std::stop_token stop = {});

class InputThreads {
 public:
  // Creates the channel and starts the listener, the pump and the poll thread, in this order.
  InputThreads(const InputPorts& ports, const std::shared_ptr<Native>& native);
  // Stops the listener and the poll thread, closes the channel and joins all three.
  ~InputThreads();
  InputThreads(const InputThreads&) = delete;
  InputThreads& operator=(const InputThreads&) = delete;

 private:
  std::shared_ptr<InputChannel> channel_;
  std::jthread listener_;
  std::jthread pump_;
  std::jthread poll_;
};

}  // namespace nubrel::app

// The three threads that feed push-to-talk: the input listener, the event pump and the poll
// thread. They are detached and live as long as the process.
#pragma once

#include <functional>
#include <memory>

#include "app/native.h"
#include "app/input_state.h"
#include "input-engine/input_event.h"
#include "base/blocking_channel.h"
#include "base/result.h"

namespace nubrel::app {

using input_engine::InputChannel;
using input_engine::InputEvent;
using input_engine::kInputChannelCapacity;

// What the input engine and the push-to-talk logic give these threads.
struct InputPorts {
  // Returns only on failure.
  std::function<ErrorCode(InputChannel& sender)> input_loop;
  std::function<void(Native& native, const InputEvent& event)> handle_input_event;
  // Never returns.
  std::function<void(std::shared_ptr<Native> native)> input_poll_loop;
};

// On failure writes "Input listener stopped: <code>" and closes the channel, which ends the pump.
void input_thread_main(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel);
void input_event_pump(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel,
                      std::shared_ptr<Native> native);
void input_poll_thread_main(const InputPorts& ports, std::shared_ptr<Native> native);

// Creates the channel and starts the listener, the pump and the poll thread, in this order.
void start_input_threads(const InputPorts& ports, const std::shared_ptr<Native>& native);

}  // namespace nubrel::app

#include "app/input_threads.h"

#include <cstdio>

#include "base/contained.h"

namespace nubrel::app {

void input_thread_main(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel, std::stop_token stop) {
  if (ports.input_loop) {
    auto stopped = ports.input_loop(*channel, stop);
    if (!stop.stop_requested()) {
      std::fprintf(stderr, "Input listener stopped: %s\n", stopped.text().c_str());
      std::fflush(stderr);
    }
  }
  channel->close();
}

// One event that cannot be handled costs that event, never the pump.
void input_event_pump(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel,
                      std::shared_ptr<Native> native) {
  while (auto event = channel->recv()) {
    if (ports.handle_input_event) run_contained("input event", [&] { ports.handle_input_event(*native, *event); });
  }
}

void input_poll_thread_main(const InputPorts& ports, std::shared_ptr<Native> native, std::stop_token stop) {
  if (ports.input_poll_loop) ports.input_poll_loop(std::move(native), stop);
}

InputThreads::InputThreads(const InputPorts& ports, const std::shared_ptr<Native>& native)
    : channel_(std::make_shared<InputChannel>(kInputChannelCapacity)),
      listener_([ports, channel = channel_](std::stop_token stop) {
        if (!run_contained("input listener", [&] { input_thread_main(ports, channel, stop); })) channel->close();
      }),
      pump_([ports, channel = channel_, native] { input_event_pump(ports, channel, native); }),
      poll_([ports, native](std::stop_token stop) {
        run_contained("input poll", [&] { input_poll_thread_main(ports, native, stop); });
      }) {}

InputThreads::~InputThreads() {
  listener_.request_stop();
  poll_.request_stop();
  // A listener waiting on a full channel wakes, and the pump ends after what is left.
  channel_->close();
  listener_.join();
  pump_.join();
  poll_.join();
}

}  // namespace nubrel::app

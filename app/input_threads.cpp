#include "app/input_threads.h"

#include <cstdio>
#include <thread>

namespace nubrel::app {

void input_thread_main(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel) {
  if (ports.input_loop) {
    auto stopped = ports.input_loop(*channel);
    std::fprintf(stderr, "Input listener stopped: %s\n", stopped.text().c_str());
    std::fflush(stderr);
  }
  channel->close();
}

void input_event_pump(const InputPorts& ports, const std::shared_ptr<InputChannel>& channel,
                      std::shared_ptr<Native> native) {
  while (auto event = channel->recv()) {
    if (ports.handle_input_event) ports.handle_input_event(*native, *event);
  }
}

void input_poll_thread_main(const InputPorts& ports, std::shared_ptr<Native> native) {
  if (ports.input_poll_loop) ports.input_poll_loop(std::move(native));
}

void start_input_threads(const InputPorts& ports, const std::shared_ptr<Native>& native) {
  auto channel = std::make_shared<InputChannel>(kInputChannelCapacity);
  std::thread([ports, channel] { input_thread_main(ports, channel); }).detach();
  std::thread([ports, channel, native] { input_event_pump(ports, channel, native); }).detach();
  std::thread([ports, native] { input_poll_thread_main(ports, native); }).detach();
}

}  // namespace nubrel::app

// The command dispatcher: finds the command, reads its arguments, runs a synchronous body on the
// calling thread and every other one as a task, and answers the page.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <memory>

#include "app/command_registry.h"
#include "platform/shell/command_call.h"

namespace nubrel::app {

class Dispatcher {
 public:
  Dispatcher(std::shared_ptr<const CommandRegistry> registry, boost::asio::any_io_executor tasks);

  // False, with the call unanswered, when the name is none of the table's: the shell answers it.
  bool invoke_handler(const shell::CommandCall& call) const;

 private:
  std::shared_ptr<const CommandRegistry> registry_;
  boost::asio::any_io_executor tasks_;
};

}  // namespace nubrel::app

// The command dispatcher: finds the command, reads its arguments, runs a synchronous body on the
// calling thread and every other one as a task, and answers the page.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>

#include "app/command_registry.h"
#include "platform/shell/command_call.h"

namespace nubrel::app {

class Dispatcher {
 public:
  // Each task runs on an executor of its own from `task_executor` (the runtime's strands).
  Dispatcher(std::shared_ptr<const CommandRegistry> registry,
             std::function<boost::asio::any_io_executor()> task_executor);

  // False, with the call unanswered, when the name is none of the table's: the shell answers it.
  bool invoke_handler(const platform::shell::CommandCall& call) const;

 private:
  std::shared_ptr<const CommandRegistry> registry_;
  std::function<boost::asio::any_io_executor()> task_executor_;
};

}  // namespace nubrel::app

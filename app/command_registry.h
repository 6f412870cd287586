// Where subsystems register the bodies of their commands. A body takes its command's arguments
// record (or nothing) and returns Result<Json>, directly or as a task; a command without a body
// answers "command_unavailable".
//
//   registry.add_sync("ptt", [&](const PttArgs& args) -> Result<Json> { ... });
//   registry.add_task("login", [&]() -> Task<Result<Json>> { ... });
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/command_records.h"
#include "app/command_table.h"
#include "base/error_codes.h"
#include "base/json_reply.h"
#include "base/result.h"

namespace nubrel::app {

// JSON null for success without a value.
using CommandResult = Result<JsonReply>;
using CommandTask = boost::asio::awaitable<CommandResult>;

// Each reads the call's arguments once: a failure to read answers instead of the body.
using SyncHandler = std::function<CommandResult(const CommandPayload&)>;
using TaskHandler = std::function<Result<CommandTask>(const CommandPayload&)>;

namespace detail {

// The arguments record of a body: the type of its one parameter, NoArgs for none.
template <class Body>
struct BodyArgs : BodyArgs<decltype(&Body::operator())> {};
template <class Body, class R>
struct BodyArgs<R (Body::*)() const> {
  using type = NoArgs;
  static constexpr bool by_value = true;
};
template <class Body, class R, class A>
struct BodyArgs<R (Body::*)(A) const> {
  using type = std::remove_cvref_t<A>;
  static constexpr bool by_value = !std::is_reference_v<A>;
};
template <class Body, class R>
struct BodyArgs<R (Body::*)()> : BodyArgs<R (Body::*)() const> {};
template <class Body, class R, class A>
struct BodyArgs<R (Body::*)(A)> : BodyArgs<R (Body::*)(A) const> {};

template <class Args, class Body>
decltype(auto) call_body(Body& body, Args&& args) {
  if constexpr (std::is_invocable_v<Body&>) {
    return body();
  } else {
    return body(std::forward<Args>(args));
  }
}

// A body's own answer type, a JSON value or a reply, as the task the dispatcher runs.
template <class Answer>
CommandTask as_command_task(boost::asio::awaitable<Answer> task) {
  co_return CommandResult(co_await std::move(task));
}

template <class Task>
CommandTask command_task(Task task) {
  if constexpr (std::is_same_v<Task, CommandTask>) {
    return task;
  } else {
    return as_command_task(std::move(task));
  }
}

}  // namespace detail

class CommandRegistry {
 public:
  // Fail with "unknown_command" for a name outside the table, "wrong_command_mode" when the
  // table runs the command the other way and "wrong_command_args" when its row reads another
  // record: set-up fails with them.
  template <class Body>
  Status add_sync(std::string_view name, Body body) {
    using Args = typename detail::BodyArgs<Body>::type;
    NUBREL_TRY(std::string_view command, check(name, CommandMode::sync, args_shape<Args>()));
    sync_[std::string(command)] = [command, body = std::move(body)](const CommandPayload& payload) mutable -> CommandResult {
      NUBREL_TRY(Args args, read_command_args<Args>(command, payload));
      return detail::call_body(body, std::move(args));
    };
    return {};
  }

  // A task outlives the call that read its arguments, so it takes its record by value.
  template <class Body>
  Status add_task(std::string_view name, Body body) {
    using Args = typename detail::BodyArgs<Body>::type;
    static_assert(detail::BodyArgs<Body>::by_value, "a task body takes its arguments by value");
    NUBREL_TRY(std::string_view command, check(name, CommandMode::task, args_shape<Args>()));
    tasks_[std::string(command)] = [command, body = std::move(body)](const CommandPayload& payload) mutable -> Result<CommandTask> {
      NUBREL_TRY(Args args, read_command_args<Args>(command, payload));
      return detail::command_task(detail::call_body(body, std::move(args)));
    };
    return {};
  }

  const SyncHandler* sync_handler(std::string_view name) const;
  const TaskHandler* task_handler(std::string_view name) const;

 private:
  // The table's own name, which outlives every body.
  static Result<std::string_view> check(std::string_view name, CommandMode mode, const CommandArgsShape& args);

  std::map<std::string, SyncHandler, std::less<>> sync_;
  std::map<std::string, TaskHandler, std::less<>> tasks_;
};

}  // namespace nubrel::app

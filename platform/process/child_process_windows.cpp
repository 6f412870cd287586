#include "platform/process/child_process.h"

#include <windows.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/object_handle.hpp>
#include <cstdio>
#include <utility>

#include "platform/files/wide_text.h"
#include "platform/files/windows_handle.h"
#include "platform/process/detail/command_line.h"
#include "platform/process/detail/windows_pipe.h"
#include "platform/process/search_path.h"

namespace nubrel::platform::process {

namespace {

using files::FileHandle;

constexpr int kNoHang = 1;

FileHandle owned(HANDLE handle) { return FileHandle(reinterpret_cast<FileHandle::Native>(handle)); }

// The null device, inheritable, for a child's standard stream.
FileHandle open_null(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return owned(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr));
}

// The handles a child inherits: only those named here, whatever else this process left
// inheritable, and none of what another thread's start is making at the same time.
class InheritedHandles {
 public:
  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(std::exchange(list_, nullptr));
    }
  }
  ~InheritedHandles() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A job that ends every process in it once its last handle closes.
FileHandle make_job() {
  FileHandle job = owned(CreateJobObjectW(nullptr, nullptr));
  if (files::windows_handle(job) == nullptr) return FileHandle();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(files::windows_handle(job), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return FileHandle();
  }
  return job;
}

std::optional<std::filesystem::path> program_path(const Command& command) {
  const auto& program = command.program;
  if (program.has_filename() && program == program.filename()) {
    return find_on_search_path(files::utf8_from_wide(program.native()));
  }
  if (program.is_absolute()) return program;
  // As a relative program is found after the change of folder on POSIX.
  std::error_code failed;
  auto found = std::filesystem::absolute(
      command.working_folder ? *command.working_folder / program : program, failed);
  if (failed) return std::nullopt;
  return found;
}

}  // namespace

std::string ExitStatus::text() const {
  if (signal_ != 0) return "signal: " + std::to_string(signal_);
  const auto code = static_cast<unsigned>(code_);
  // A program that crashed ends with the status code of its fault, which reads in hex.
  if (code >= 0xC0000000u) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", code);
    return std::string("exit code: ") + hex;
  }
  return "exit code: " + std::to_string(code_);
}

Result<Child> Child::start(const Command& command) {
  auto program = program_path(command);
  if (!program) return error(kStartFailed);

  FileHandle input = open_null(GENERIC_READ);
  FileHandle nowhere;
  std::optional<detail::ChildPipe> output;
  std::optional<detail::ChildPipe> error_output;
  auto connect = [&](Stream stream, std::optional<detail::ChildPipe>& pipe) -> HANDLE {
    if (stream == Stream::pipe) {
      pipe = detail::make_child_pipe();
      return pipe ? files::windows_handle(pipe->write) : INVALID_HANDLE_VALUE;
    }
    if (!nowhere) nowhere = open_null(GENERIC_WRITE);
    return files::windows_handle(nowhere);
  };
  HANDLE standard_output = connect(command.output, output);
  HANDLE standard_error = connect(command.error, error_output);
  if (!input || standard_output == INVALID_HANDLE_VALUE || standard_error == INVALID_HANDLE_VALUE) {
    return error(kStartFailed);
  }
  std::vector<HANDLE> handles{files::windows_handle(input), standard_output};
  if (standard_error != standard_output) handles.push_back(standard_error);
  InheritedHandles inherited(std::move(handles));
  if (inherited.list() == nullptr) return error(kStartFailed);

  FileHandle job;
  if (command.own_process_group) {
    job = make_job();
    if (!job) return error(kStartFailed);
  }

  std::vector<std::wstring> arguments;
  for (const auto& argument : command.arguments)
    arguments.push_back(files::wide_from_utf8(argument));
  std::wstring line = detail::windows_command_line(program->native(), arguments);
  std::wstring folder = command.working_folder ? command.working_folder->native() : std::wstring();

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = files::windows_handle(input);
  startup.StartupInfo.hStdOutput = standard_output;
  startup.StartupInfo.hStdError = standard_error;
  startup.lpAttributeList = inherited.list();
  // Suspended until it is in its job, so nothing it starts escapes the job. The error mode this
  // process chose (no fault dialogs, say) is no business of a child, and a console tool opens no
  // window of its own.
  const DWORD flags = CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT |
                      CREATE_DEFAULT_ERROR_MODE | CREATE_NO_WINDOW;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &started)) {
    return error(kStartFailed);
  }
  FileHandle process = owned(started.hProcess);
  FileHandle thread = owned(started.hThread);
  if (job && !AssignProcessToJobObject(files::windows_handle(job), files::windows_handle(process))) {
    TerminateProcess(files::windows_handle(process), kKilledExitCode);
    return error(kStartFailed);
  }
  ResumeThread(files::windows_handle(thread));

  Child child(static_cast<int>(started.dwProcessId), command.own_process_group, std::move(process),
              output ? std::move(output->read) : FileHandle(),
              error_output ? std::move(error_output->read) : FileHandle());
  child.job_ = std::move(job);
  return child;
}

void Child::detach() {
  // The job would end the group as its handle closes.
  if (job_) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    SetInformationJobObject(files::windows_handle(job_), JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  }
  pid_ = -1;
  job_.reset();
  exit_watch_.reset();
  output_.reset();
  error_.reset();
}

void Child::release() {
  if (pid_ > 0 && (group_ || !status_)) {
    kill();
    static_cast<void>(learn_exit(0));
  }
  job_.reset();
  exit_watch_.reset();
  pid_ = -1;
}

Result<std::optional<ExitStatus>> Child::learn_exit(int options) {
  if (status_) return status_;
  switch (WaitForSingleObject(files::windows_handle(exit_watch_), options == kNoHang ? 0 : INFINITE)) {
    case WAIT_OBJECT_0:
      break;
    case WAIT_TIMEOUT:
      return std::optional<ExitStatus>();
    default:
      return error(kWaitFailed);
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(files::windows_handle(exit_watch_), &code)) return error(kWaitFailed);
  status_ = ExitStatus::exited(static_cast<int>(code));
  return status_;
}

Result<std::optional<ExitStatus>> Child::try_wait() { return learn_exit(kNoHang); }

Result<ExitStatus> Child::wait() {
  NUBREL_TRY(auto status, learn_exit(0));
  return *status;
}

boost::asio::awaitable<Result<ExitStatus>> Child::async_wait() {
  if (status_) co_return *status_;
  // The watch closes its own copy, so a wait abandoned mid-way leaves ours intact.
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), files::windows_handle(exit_watch_), GetCurrentProcess(), &copy,
                       SYNCHRONIZE, FALSE, 0)) {
    co_return error(kWaitFailed);
  }
  boost::asio::windows::object_handle exit_watch(co_await boost::asio::this_coro::executor, copy);
  // This wait takes no cancellation of its own: the task's is passed on to it by hand.
  auto cancellation = co_await boost::asio::this_coro::cancellation_state;
  auto slot = cancellation.slot();
  if (slot.is_connected())
    slot.assign([&exit_watch](boost::asio::cancellation_type) { exit_watch.cancel(); });
  boost::system::error_code failed;
  co_await exit_watch.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, failed));
  if (slot.is_connected()) slot.clear();
  if (failed) co_return error(kWaitFailed);
  co_return wait();
}

void Child::kill() {
  if (pid_ <= 0) return;
  if (job_) {
    TerminateJobObject(files::windows_handle(job_), kKilledExitCode);
  } else if (!status_) {
    TerminateProcess(files::windows_handle(exit_watch_), kKilledExitCode);
  }
}

}  // namespace nubrel::platform::process

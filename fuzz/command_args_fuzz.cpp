#include <boost/asio/io_context.hpp>

#include <memory>
#include <string>

#include "app/dispatcher.h"
#include "app/testing/every_command.h"
#include "fuzz/kept_forms.h"
#include "fuzz/record_round_trip.h"

namespace {

using namespace nubrel;
using app::CommandEntry;

class CountingReply final : public platform::shell::Reply {
 public:
  int answers = 0;
  bool resolved = false;
  std::string text;

 protected:
  void deliver(bool ok, std::string answer) override {
    ++answers;
    resolved = ok;
    text = std::move(answer);
  }
};

bool finite_dsp(const settings::Dsp& dsp) {
  return fuzz::all_finite(dsp.gain, dsp.voice_activation_threshold_db, dsp.tx_attenuation_db);
}

// A record the commands would use (a non-finite float is refused by each of them) writes back.
template <class Args>
void check_records(const Args& args) {
  if constexpr (std::is_same_v<Args, app::PreferencesArgs>) {
    if (has_only_finite_floats(args.value)) fuzz::check_written_forms_read_back(fuzz::as_kept(args.value));
  } else if constexpr (std::is_same_v<Args, app::DspArgs>) {
    if (finite_dsp(args.value)) fuzz::check_written_forms_read_back(args.value);
  } else if constexpr (std::is_same_v<Args, app::OverlayArgs>) {
    if (args.options) fuzz::check_written_forms_read_back(fuzz::as_kept(*args.options));
  }
}

// Every command of the table, each body only checking what it was given.
std::shared_ptr<app::CommandRegistry> registry() {
  auto made = std::make_shared<app::CommandRegistry>();
  (void)app::testing::register_every_command(*made, [](const CommandEntry&, const auto& args) -> app::CommandResult {
    check_records(args);
    return Json();
  });
  return made;
}

}  // namespace

// The first byte picks the command (255: a raw byte payload), the rest is the arguments' text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static boost::asio::io_context tasks;
  static const app::Dispatcher dispatcher(registry(), [] { return tasks.get_executor(); });
  if (size == 0) return 0;
  const auto commands = app::command_table();
  const CommandEntry& command = commands[data[0] % commands.size()];
  auto reply = std::make_shared<CountingReply>();
  platform::shell::CommandCall call{std::string(command.name), std::nullopt, "main", reply};
  if (data[0] != 255) call.args_json = std::string(fuzz::text_of(data + 1, size - 1));

  NUBREL_FUZZ_CHECK(dispatcher.invoke_handler(call));
  tasks.restart();
  tasks.run();
  NUBREL_FUZZ_CHECK(reply->answers == 1);
  if (reply->resolved) {
    NUBREL_FUZZ_CHECK(reply->text == "null");
  } else {
    NUBREL_FUZZ_CHECK(reply->text.starts_with("invalid args `"));
    NUBREL_FUZZ_CHECK(reply->text.find("` for command `" + std::string(command.name) + "`: ") != std::string::npos);
  }
  return 0;
}

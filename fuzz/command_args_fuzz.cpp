#include <boost/asio/io_context.hpp>

#include <memory>
#include <string>

#include "app/dispatcher.h"
#include "fuzz/kept_forms.h"
#include "fuzz/record_round_trip.h"

namespace {

using namespace nubrel;
using app::ArgType;
using app::CommandArgs;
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

template <class R>
void read_as_production_does(app::CommandRegistry& registry, const char* name) {
  registry.add_record_reader(name, [](const Json& value) -> Result<std::any> {
    NUBREL_TRY(auto record, from_json_value<R>(value));
    return std::any(std::move(record));
  });
}

bool finite_dsp(const settings::Dsp& dsp) {
  return fuzz::all_finite(dsp.gain, dsp.voice_activation_threshold_db, dsp.tx_attenuation_db);
}

// A record the commands would use (a non-finite float is refused by each of them) writes back.
void check_records(const CommandEntry& command, const CommandArgs& args) {
  for (std::size_t i = 0; i < command.args.size(); ++i) {
    const auto& arg = command.args[i];
    if (arg.type != ArgType::record || !args.present(i)) continue;
    if (arg.record == "Preferences") {
      const auto& value = args.record<settings::Preferences>(i);
      if (has_only_finite_floats(value)) fuzz::check_written_forms_read_back(fuzz::as_kept(value));
    } else if (arg.record == "Dsp") {
      const auto& value = args.record<settings::Dsp>(i);
      if (finite_dsp(value)) fuzz::check_written_forms_read_back(value);
    } else if (arg.record == "OverlayOptions") {
      fuzz::check_written_forms_read_back(fuzz::as_kept(args.record<settings::OverlayOptions>(i)));
    }
  }
}

// Every command of the table, each body only checking what it was given.
std::shared_ptr<app::CommandRegistry> registry() {
  auto made = std::make_shared<app::CommandRegistry>();
  read_as_production_does<settings::Preferences>(*made, "Preferences");
  read_as_production_does<settings::OverlayOptions>(*made, "OverlayOptions");
  read_as_production_does<settings::Dsp>(*made, "Dsp");
  for (const auto& command : app::command_table()) {
    const CommandEntry* entry = &command;
    if (command.mode == app::CommandMode::sync) {
      (void)made->add_sync(command.name, [entry](const CommandArgs& args) -> app::CommandResult {
        check_records(*entry, args);
        return Json();
      });
    } else {
      (void)made->add_task(command.name, [entry](CommandArgs args) -> boost::asio::awaitable<app::CommandResult> {
        check_records(*entry, args);
        co_return Json();
      });
    }
  }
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

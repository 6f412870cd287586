#include "platform/sound/absent_sound_system.h"

#include "base/error_codes.h"

namespace nubrel::platform::sound {

namespace {

class AbsentSoundSystem final : public SoundSystem {
 public:
  Result<std::vector<Device>> devices(Direction) override { return unavailable(); }
  Result<std::optional<Device>> default_device(Direction) override { return unavailable(); }
  Result<std::unique_ptr<SoundStream>> open_input(const std::string&, const StreamConfig&, InputCallback,
                                                  ErrorCallback) override {
    return unavailable();
  }
  Result<std::unique_ptr<SoundStream>> open_output(const std::string&, const StreamConfig&, OutputCallback,
                                                   ErrorCallback) override {
    return unavailable();
  }

 private:
  static ErrorCode unavailable() { return error(errc::sound_system_unavailable); }
};

}  // namespace

std::unique_ptr<SoundSystem> make_absent_sound_system() { return std::make_unique<AbsentSoundSystem>(); }

}  // namespace nubrel::platform::sound

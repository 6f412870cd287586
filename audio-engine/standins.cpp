#include "audio-engine/detail/standins.h"

namespace nubrel::audio_engine {

Status standin_connect_voice() { return {}; }

boost::asio::awaitable<void> standin_disconnect_voice() { co_return; }

boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> standin_session_stats() {
  co_return std::vector<settings::NetworkDiagnostics>{};
}

}  // namespace nubrel::audio_engine

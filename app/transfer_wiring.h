// The page's media transfer commands over `Native`: "radio_share_media",
// "radio_incoming_transfers" and "radio_receive_transfer".
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/command_registry.h"
#include "app/native.h"
#include "radio/radio_app.h"

namespace nubrel::app {

// `radio` names the library's folders; the commands share one transfer context, so two receives
// of one transfer take turns.
Status register_transfer_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                  std::shared_ptr<const AppServices> services, radio::RadioApp radio);

}  // namespace nubrel::app

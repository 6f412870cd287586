#include "app/transfer_wiring.h"

#include "radio/media/share_upload.h"
#include "radio/media/transfer_receive.h"

namespace nubrel::app {

namespace {

using radio::media::TransferContext;

Task<CommandResult> share_media(std::shared_ptr<const TransferContext> context, Uuid media, Uuid recipient) {
  auto sent = co_await radio::media::radio_share_upload(std::move(context), media, recipient);
  if (!sent.ok()) co_return sent.error();
  co_return Json(nullptr);
}

Task<CommandResult> incoming_transfers(std::shared_ptr<const TransferContext> context) {
  auto offers = co_await radio::media::radio_incoming_transfers(std::move(context));
  if (!offers.ok()) co_return offers.error();
  co_return JsonReply::written(to_json_text(*offers, Layout::compact));
}

Task<CommandResult> receive_transfer(std::shared_ptr<const TransferContext> context, Uuid transfer) {
  auto received = co_await radio::media::radio_transfer_receive(std::move(context), transfer);
  if (!received.ok()) co_return received.error();
  co_return JsonReply::written(to_json_text(*received, Layout::compact));
}

}  // namespace

Status register_transfer_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                  std::shared_ptr<const AppServices> services, radio::RadioApp radio) {
  auto context = std::make_shared<const TransferContext>(TransferContext{
      std::move(radio),
      [native] { return native->prefs.with([](const settings::Preferences& prefs) { return prefs.organization; }); },
      native->app,
      [native, services](std::string method, std::string path, std::optional<Json> body) {
        return services->api_request(native, std::move(method), std::move(path), std::move(body));
      },
      services->blocking,
  });
  NUBREL_TRY_STATUS(registry.add_task("radio_share_media", [context](ShareMediaArgs args) {
    return share_media(context, args.media_id, args.recipient_user_id);
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_incoming_transfers",
                                      [context] { return incoming_transfers(context); }));
  return registry.add_task("radio_receive_transfer", [context](TransferIdArgs args) {
    return receive_transfer(context, args.transfer_id);
  });
}

}  // namespace nubrel::app

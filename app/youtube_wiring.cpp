#include "app/youtube_wiring.h"

#include "radio/media/youtube_analysis.h"
#include "radio/media/youtube_download.h"

namespace nubrel::app {

namespace {

using radio::media::YoutubeContext;

Task<CommandResult> youtube_metadata(std::shared_ptr<const YoutubeContext> context, std::string url,
                                     std::string analysis_id) {
  auto metadata = co_await radio::media::analyze_youtube_url(*context, std::move(url), std::move(analysis_id));
  if (!metadata.ok()) co_return metadata.error();
  co_return JsonReply::written(to_json_text(*metadata, Layout::compact));
}

Task<CommandResult> youtube_download(std::shared_ptr<const YoutubeContext> context, std::string url) {
  auto media = co_await radio::media::radio_youtube_download(*context, std::move(url));
  if (!media.ok()) co_return media.error();
  co_return JsonReply::written(to_json_text(*media, Layout::compact));
}

}  // namespace

Status register_youtube_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                 std::shared_ptr<const AppServices> services, radio::RadioApp radio,
                                 radio::media::YtDlpRelease release) {
  auto context = std::make_shared<const YoutubeContext>(YoutubeContext{
      std::move(radio),
      std::shared_ptr<platform::http::HttpClient>(native, &native->service->http),
      std::shared_ptr<AsyncLock>(native, &native->tool_install_lock),
      native->app,
      services->blocking,
      std::move(release),
  });
  NUBREL_TRY_STATUS(registry.add_task("radio_youtube_metadata", [context](YoutubeMetadataArgs args) {
    return youtube_metadata(context, std::move(args.url), std::move(args.analysis_id));
  }));
  return registry.add_task("radio_youtube_download", [context](UrlArgs args) {
    return youtube_download(context, std::move(args.url));
  });
}

}  // namespace nubrel::app

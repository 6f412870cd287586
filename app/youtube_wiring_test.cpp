#include "app/youtube_wiring.h"

#include <gtest/gtest.h>

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "app/dispatcher.h"
#include "app/testing/native_fixture.h"
#include "app/testing/recording_reply.h"
#include "base/testing/temp_folder.h"
#include "platform/process/testing/script.h"
#include "radio/media/yt_dlp_install.h"
#include "radio/media_files.h"
#include "radio/testing/media.h"

namespace nubrel::app {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::RecordingReply;

constexpr char kWatch[] = "https://www.youtube.com/watch?v=vid1";

// The page's calls by name and JSON arguments, through the command table and the dispatcher,
// to the analysis and the download, with a fake yt-dlp installed in the tools folder and
// pinned by its digest: nothing is fetched.
class YoutubeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    radio::testing::make_tone(folder_ / "tone.mp3", "mp3");
    auto program = platform::process::testing::write_script(
        folder_ / "app" / "tools" / radio::media::kYtDlpTool,
        "if [ \"$2\" = --flat-playlist ]; then\n"
        "  echo '{\"id\":\"vid1\",\"title\":\"Song\",\"duration\":1.5,\"extractor\":\"youtube\"}'; exit 0\n"
        "fi\n"
        "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && template=$2; shift; done\n"
        "out=$(printf '%s' \"$template\" | sed 's/%(id)s/vid1/; s/%(ext)s/mp3/')\n"
        "cp '" + (folder_ / "tone.mp3").string() + "' \"$out\"\n"
        "printf 'Song|||%s\\n' \"$out\"");
    Json manifest = {{"version", "2026.08.19"},
                     {"repository", "https://127.0.0.1:9/yt-dlp/yt-dlp"},
                     {"assets", {{"yt-dlp_linux", radio::bytes_sha256_hex(nubrel::testing::read_file(program))}}}};
    fixture_.services->blocking = pool_.get_executor();
    ASSERT_TRUE(register_youtube_commands(*registry_, fixture_.native, fixture_.services, radio_,
                                          {manifest.dump(), "https://127.0.0.1:9/yt-dlp/yt-dlp", "yt-dlp_linux"})
                    .ok());
  }

  Answer call(std::string name, const Json& args) {
    auto reply = std::make_shared<RecordingReply>();
    EXPECT_TRUE(dispatcher_.invoke_handler({std::move(name), args.dump(), "main", reply}));
    auto answer = reply->wait(std::chrono::seconds(120));
    EXPECT_TRUE(answer.has_value()) << "the command never answered";
    return answer.value_or(Answer{false, "no answer"});
  }

  nubrel::testing::TempFolder folder_;
  radio::RadioApp radio_{[path = folder_ / "app"] { return Result<fs::path>(path); }, std::nullopt};
  testing::NativeFixture fixture_;
  boost::asio::thread_pool pool_{2};
  std::shared_ptr<CommandRegistry> registry_ = std::make_shared<CommandRegistry>();
  Dispatcher dispatcher_{registry_, [this] { return boost::asio::any_io_executor(boost::asio::make_strand(pool_)); }};
};

TEST_F(YoutubeCommands, TheAnalysisAnswersWithTheMetadataAndAnnouncesEachEntry) {
  auto answer = call("radio_youtube_metadata", {{"url", kWatch}, {"analysisId", "job-7"}});
  ASSERT_TRUE(answer.ok) << answer.text;
  auto metadata = Json::parse(answer.text);
  EXPECT_EQ(metadata["title"], "Song");
  EXPECT_EQ(metadata["duration_ms"], 1500);
  EXPECT_EQ(metadata["extractor"], "youtube");
  EXPECT_EQ(metadata["is_playlist"], false);
  EXPECT_EQ(metadata["entry_count"], 1);
  auto events = fixture_.app->events_named("youtube-analysis-progress");
  ASSERT_EQ(events.size(), 1u);
  auto progress = Json::parse(events[0].payload);
  EXPECT_EQ(progress["analysis_id"], "job-7");
  EXPECT_EQ(progress["entry"]["id"], "vid1");
}

TEST_F(YoutubeCommands, TheDownloadAnswersWithTheImportedMedia) {
  auto answer = call("radio_youtube_download", {{"url", kWatch}});
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_TRUE(answer.text.starts_with("[{\"id\":")) << "the record's own key order: " << answer.text;
  auto media = Json::parse(answer.text);
  ASSERT_TRUE(media.is_array());
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0]["title"], "Song");
  EXPECT_EQ(media[0]["source_type"], "YOUTUBE");
  EXPECT_EQ(media[0]["source_url"], kWatch);
  EXPECT_TRUE(fs::is_empty(folder_ / "app" / "radio" / "downloads"));
  EXPECT_TRUE(fixture_.app->events_named("youtube-analysis-progress").empty());
}

TEST_F(YoutubeCommands, ErrorCodesReachThePageUnchanged) {
  for (const char* name : {"radio_youtube_metadata", "radio_youtube_download"}) {
    auto answer = call(name, {{"url", "https://vimeo.com/1"}, {"analysisId", "job-8"}});
    EXPECT_EQ(answer, (Answer{false, "invalid_youtube_url"})) << name;
  }
}

}  // namespace
}  // namespace nubrel::app

// The decoder with the installed FFmpeg, against real audio and files that name other files.
#include "radio/media/ffmpeg_decoder.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <vector>

#include "base/error_codes.h"
#include "base/testing/run_task.h"
#include "radio/media/broadcast_audio.h"
#include "radio/testing/hostile_media.h"
#include "radio/testing/media.h"
#include "radio/testing/test_app.h"
#include "radio/testing/host_tools.h"

namespace nubrel::radio::media {
namespace {

using namespace std::chrono_literals;

struct Decoded {
  std::size_t blocks = 0;
  Status finished;
};

boost::asio::awaitable<Decoded> decode(const std::filesystem::path& media) {
  auto decoder = FfmpegDecoder::start(co_await boost::asio::this_coro::executor, "ffmpeg", 0, media);
  if (!decoder.ok()) co_return Decoded{0, decoder.error()};
  std::vector<unsigned char> block(kBlockBytes);
  Decoded decoded;
  for (;;) {
    auto read = co_await decoder->read_block(block, 10s);
    if (read != FfmpegDecoder::Read::block) break;
    ++decoded.blocks;
  }
  decoded.finished = co_await decoder->finish(10s);
  co_return decoded;
}

TEST(FfmpegDecoder, PlaysTheOneFileAndNothingItNames) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  radio::testing::TestApp test;
  boost::asio::io_context io;
  const auto other = test.root() / "private" / "other.mp3";
  std::filesystem::create_directories(other.parent_path());
  radio::testing::make_tone(other, "mp3", 440, 1.0);

  auto played = nubrel::testing::run_task(io, decode(other));
  EXPECT_TRUE(played.finished.ok()) << played.finished.error().text();
  EXPECT_GE(played.blocks, 9u) << "a second of audio";

  for (const auto& media : radio::testing::write_media_naming(other)) {
    SCOPED_TRACE(media.filename());
    auto decoded = nubrel::testing::run_task(io, decode(media));
    EXPECT_EQ(decoded.blocks, 0u) << "the other file was played";
    EXPECT_EQ(decoded.finished.ok() ? "success" : decoded.finished.error().text(), errc::radio_decode_failed);
  }
}

}  // namespace
}  // namespace nubrel::radio::media

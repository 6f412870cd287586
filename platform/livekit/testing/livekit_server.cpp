#include "platform/livekit/testing/livekit_server.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/url/parse.hpp>

#include "platform/livekit/testing/test_token.h"

namespace nubrel::platform::livekit::testing {
namespace {

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::optional<LivekitServer> LivekitServer::from_environment() {
  LivekitServer server{environment("NUBREL_LIVEKIT_URL"), environment("NUBREL_LIVEKIT_KEY"),
                       environment("NUBREL_LIVEKIT_SECRET")};
  if (server.url.empty() || server.key.empty() || server.secret.empty()) return std::nullopt;
  return server;
}

std::string LivekitServer::join_token(std::string_view identity, std::string_view room,
                                      std::string_view name) const {
  const auto now = now_seconds();
  nlohmann::json claims = {
      {"iss", key}, {"sub", identity}, {"name", name.empty() ? identity : name}, {"nbf", now - 10},
      {"exp", now + 3600},
      {"video", {{"room", room}, {"roomJoin", true}, {"canPublish", true}, {"canSubscribe", true}}}};
  return mint_hs256_token(claims, secret);
}

Result<nlohmann::json> LivekitServer::room_service(std::string_view method, std::string_view room,
                                                  const nlohmann::json& body) const {
  namespace beast = boost::beast;
  namespace http = beast::http;
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return error("room_url_refused");
  const auto now = now_seconds();
  const nlohmann::json claims = {{"iss", key}, {"sub", "test-operator"}, {"nbf", now - 10}, {"exp", now + 600},
                                 {"video", {{"room", room}, {"roomAdmin", true}}}};
  boost::asio::io_context io;
  boost::asio::ip::tcp::resolver resolver(io);
  beast::tcp_stream stream(io);
  boost::system::error_code failure;
  auto endpoints = resolver.resolve(std::string(parsed->host()), std::string(parsed->port()), failure);
  if (failure) return error("request_failed");
  stream.connect(endpoints, failure);
  if (failure) return error("request_failed");
  http::request<http::string_body> request{http::verb::post, "/twirp/livekit.RoomService/" + std::string(method), 11};
  request.set(http::field::host, std::string(parsed->host()));
  request.set(http::field::content_type, "application/json");
  request.set(http::field::authorization, "Bearer " + mint_hs256_token(claims, secret));
  request.body() = body.dump();
  request.prepare_payload();
  http::write(stream, request, failure);
  if (failure) return error("request_failed");
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, failure);
  if (!failure && response.result() == http::status::not_found) return error("not_found");
  if (failure || response.result() != http::status::ok) return error("request_failed");
  auto answer = nlohmann::json::parse(response.body(), nullptr, false);
  if (answer.is_discarded()) return error("request_failed");
  return answer;
}

Status LivekitServer::remove_participant(std::string_view room, std::string_view identity) const {
  NUBREL_TRY(auto removed, room_service("RemoveParticipant", room, {{"room", room}, {"identity", identity}}));
  static_cast<void>(removed);
  return {};
}

Status LivekitServer::mute_tracks_of(std::string_view room, std::string_view identity) const {
  NUBREL_TRY(auto participant, room_service("GetParticipant", room, {{"room", room}, {"identity", identity}}));
  for (const auto& track : participant.value("tracks", nlohmann::json::array())) {
    NUBREL_TRY(auto muted, room_service("MutePublishedTrack", room,
                                        {{"room", room}, {"identity", identity}, {"track_sid", track.value("sid", "")},
                                         {"muted", true}}));
    static_cast<void>(muted);
  }
  return {};
}

Result<std::vector<std::string>> LivekitServer::participant_members(std::string_view room, const char* key) const {
  auto listed = room_service("ListParticipants", room, {{"room", room}});
  // The server closes a room that has been empty for a while.
  if (!listed.ok() && listed.error() == "not_found") return std::vector<std::string>{};
  if (!listed.ok()) return listed.error();
  std::vector<std::string> members;
  for (const auto& participant : listed->value("participants", nlohmann::json::array())) {
    members.push_back(participant.value(key, ""));
  }
  return members;
}

Result<std::vector<std::string>> LivekitServer::participants(std::string_view room) const {
  return participant_members(room, "identity");
}

Result<std::vector<std::string>> LivekitServer::participant_sids(std::string_view room) const {
  return participant_members(room, "sid");
}

bool LivekitServer::participants_become(std::string_view room, const std::vector<std::string>& expected,
                                        std::chrono::seconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    auto members = participants(room);
    if (members.ok() && *members == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

std::string unique_room_name(std::string_view prefix) {
  std::random_device random;
  return std::string(prefix) + "-" + std::to_string(random()) + std::to_string(random());
}

}  // namespace nubrel::platform::livekit::testing

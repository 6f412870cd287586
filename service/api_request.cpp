#include "service/api_request.h"

#include <boost/uuid/random_generator.hpp>

#include <chrono>

#include "base/error_codes.h"
#include "base/runtime.h"
#include "base/uuid_codec.h"
#include "service/session_store.h"
#include "service/shown_names.h"

namespace nubrel::service {
namespace {

std::int64_t now_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool contains_encoded_dot(std::string_view path) {
  for (std::size_t i = 0; i + 2 < path.size(); ++i) {
    if (path[i] == '%' && path[i + 1] == '2' && (path[i + 2] == 'e' || path[i + 2] == 'E')) return true;
  }
  return false;
}

std::string new_idempotency_key() {
  thread_local boost::uuids::random_generator generate;
  return uuid_text(generate());
}

platform::http::HttpRequest build_api_request(const ServiceState& state, const std::string& method,
                              const std::string& path, const std::optional<Json>& body,
                              const std::string& idempotency_key, const std::string& access_token) {
  platform::http::HttpRequest request;
  request.method = method;
  request.url = state.api_base_url + path;
  request.headers.emplace_back("Authorization", "Bearer " + access_token);
  if (body) request.body = body->dump(-1, ' ', false, Json::error_handler_t::replace);
  if (method == "POST") request.headers.emplace_back("Idempotency-Key", idempotency_key);
  return request;
}

// A code outside the service's catalogue, a session code among them, is a service we do not
// understand: it must neither reach the page as a code nor look like a sign-out.
ErrorCode error_of_answer(const Json& answer) {
  if (answer.is_object()) {
    auto code = answer.find("code");
    if (code != answer.end() && code->is_string()) {
      const auto& text = code->get_ref<const std::string&>();
      return errc::is_service_code(text) ? ErrorCode(text) : error(errc::api_unavailable);
    }
  }
  return error(errc::request_failed);
}

}  // namespace

bool is_api_path(std::string_view path) {
  if (path.size() < 8 || path.substr(0, 8) != "/api/v1/") return false;
  if (path.find("..") != std::string_view::npos) return false;
  for (unsigned char c : path) {
    if (c < 0x21 || c > 0x7E || c == '\\' || c == '#') return false;
  }
  return !contains_encoded_dot(path);
}

boost::asio::awaitable<Result<Json>> api_request(ServiceState& state, std::string method,
                                                 std::string path, std::optional<Json> body) {
  if (!is_api_path(path) || (method != "GET" && method != "POST")) co_return error(errc::invalid_request);

  Session session;
  std::uint64_t snapshot = 0;
  {
    auto held = co_await state.session.lock();
    if (!held->has_value()) co_return error(errc::session_required);
    session = **held;
    snapshot = state.session_generation.load();
  }

  const auto margin = std::chrono::duration_cast<std::chrono::seconds>(state.timing.session_refresh_margin);
  if (session.expires_at && *session.expires_at <= now_seconds() + margin.count()) {
    NUBREL_CO_TRY(session, co_await refresh_session(state, session, snapshot));
  }

  const std::string idempotency_key = new_idempotency_key();
  platform::http::HttpRequest request = build_api_request(state, method, path, body, idempotency_key, session.access_token);
  const platform::http::WantBody unless_refused = [](unsigned status) { return status != 401; };
  auto response = co_await state.http.send(request, unless_refused);
  if (!response.ok()) co_return error(errc::api_unavailable);

  if (response->status == 401) {
    NUBREL_CO_TRY(session, co_await refresh_session(state, session, snapshot));
    if (state.session_generation.load() != snapshot) co_return error(errc::session_required);
    request = build_api_request(state, method, path, body, idempotency_key, session.access_token);
    response = co_await state.http.send(request);
    if (!response.ok()) co_return error(errc::api_unavailable);
  }

  if (!response->body) co_return error(errc::invalid_response);
  auto answer = parse_json_text(*response->body);
  if (!answer.ok()) co_return error(errc::invalid_response);
  if (state.session_generation.load() != snapshot) co_return error(errc::session_required);
  if (platform::http::is_success(response->status)) {
    Json value = std::move(answer).value();
    strip_controls_from_names(value);
    co_return value;
  }
  co_return error_of_answer(*answer);
}

boost::asio::awaitable<Result<Session>> refresh_session(ServiceState& state, Session session_used,
                                                        std::uint64_t generation_snapshot) {
  auto auth = co_await state.auth_lock.lock();

  Session current;
  {
    auto held = co_await state.session.lock();
    if (!held->has_value()) co_return error(errc::session_required);
    current = **held;
  }
  if (state.session_generation.load() != generation_snapshot) co_return error(errc::session_required);
  if (current.access_token != session_used.access_token) co_return current;

  platform::http::HttpRequest request;
  request.method = "POST";
  request.url = state.api_base_url + "/api/v1/auth/session/refresh";
  const Json body = {{"refresh_token", current.refresh_token}};
  request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  const platform::http::WantBody when_accepted = [](unsigned status) { return platform::http::is_success(status); };
  auto response = co_await state.http.send(request, when_accepted);
  if (!response.ok()) co_return error(errc::api_unavailable);

  const unsigned status = response->status;
  if (platform::http::is_success(status)) {
    if (!response->body) co_return error(errc::invalid_response);
    auto fresh = read_session(*response->body);
    if (!fresh.ok()) co_return error(errc::invalid_response);
    {
      auto held = co_await state.session.lock();
      if (state.session_generation.load() != generation_snapshot || !held->has_value() ||
          (*held)->access_token != current.access_token) {
        co_return error(errc::session_required);
      }
      **held = *fresh;
      ServiceState* kept_by = &state;
      const Session* written = &*fresh;
      auto keep = [kept_by, written] { return keep_session(*kept_by, *written); };
      co_await run_blocking(state.blocking, keep);
    }
    co_return std::move(fresh).value();
  }
  if (status == 401 || status == 403) {
    auto held = co_await state.session.lock();
    if (held->has_value() && (*held)->access_token == current.access_token) {
      ++state.session_generation;
      held->reset();
      state.hooks.clear_ptt_target();
    }
    co_return error(errc::session_expired);
  }
  if (status == 429) co_return error(errc::rate_limited);
  co_return error(errc::api_unavailable);
}

}  // namespace nubrel::service

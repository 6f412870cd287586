#include "service/login.h"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "base/runtime.h"
#include "base/timeout.h"
#include "service/api_request.h"
#include "service/pkce.h"
#include "service/session_store.h"

namespace nubrel::service {
namespace {

platform::http::HttpRequest sign_in_request(const ServiceState& state, std::string_view path, const Json& body) {
  platform::http::HttpRequest request;
  request.method = "POST";
  request.url = state.api_base_url + std::string(path);
  request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return request;
}

// Sleeps one poll period in short steps, so that a cancel ends the wait at once; false then.
boost::asio::awaitable<bool> wait_for_next_poll(const ServiceState& state, std::uint64_t attempt) {
  constexpr Timing::Duration step(100);
  for (Timing::Duration left = state.timing.login_poll_period; left.count() > 0; left -= step) {
    co_await sleep_for(std::min(left, step));
    if (state.sign_in_generation.load() != attempt) co_return false;
  }
  co_return state.sign_in_generation.load() == attempt;
}

}  // namespace

bool is_browser_url(std::string_view url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  return parsed && parsed->scheme() == "https" && !parsed->encoded_host().empty() &&
         !parsed->has_userinfo();
}

boost::asio::awaitable<Status> open_system_browser(ServiceState& state, std::string url) {
  Status opened = error(errc::browser_unavailable);
  // g++ 12 destroys a temporary twice when a co_await is one branch of `?:`.
  if (state.hooks.open_url) opened = co_await state.hooks.open_url(std::move(url));
  if (opened.ok()) co_return Status();
  std::cerr << "Failed to launch system browser: " << opened.error().text() << '\n';
  co_return error(errc::browser_unavailable);
}

void cancel_login(ServiceState& state) { ++state.sign_in_generation; }

boost::asio::awaitable<Result<Json>> login(ServiceState& state) {
  const std::uint64_t attempt = ++state.sign_in_generation;
  const Pkce pkce = make_pkce();

  const platform::http::HttpRequest start = sign_in_request(
      state, "/api/v1/auth/discord/start", Json{{"client", "desktop"}, {"challenge", pkce.challenge}});
  const platform::http::WantBody when_accepted = [](unsigned status) { return platform::http::is_success(status); };
  auto started = co_await state.http.send(start, when_accepted);
  if (!started.ok()) co_return error(errc::api_unavailable);
  if (!platform::http::is_success(started->status)) co_return error(errc::auth_unavailable);
  if (!started->body) co_return error(errc::invalid_response);
  auto answer = parse_json_text(*started->body);
  if (!answer.ok() || !answer->is_object()) co_return error(errc::invalid_response);
  const auto authorize_url = answer->find("authorize_url");
  if (authorize_url == answer->end() || !authorize_url->is_string()) co_return error(errc::invalid_response);
  const std::string url = authorize_url->get<std::string>();
  if (!is_browser_url(url)) co_return error(errc::invalid_response);
  const Json sign_in_state = answer->value("state", Json(nullptr));

  if (!(co_await open_system_browser(state, url)).ok()) state.hooks.show_sign_in_address(url);

  const platform::http::HttpRequest exchange = sign_in_request(
      state, "/api/v1/auth/exchange", Json{{"state", sign_in_state}, {"verifier", pkce.verifier}});
  const platform::http::WantBody when_done = [](unsigned status) { return status != 202 && platform::http::is_success(status); };
  std::optional<Session> session;
  for (std::uint32_t attempts = 0; !session;) {
    if (attempts == state.timing.login_poll_attempts) co_return error(errc::auth_timeout);
    ++attempts;
    if (!co_await wait_for_next_poll(state, attempt)) co_return error(errc::auth_cancelled);
    auto polled = co_await state.http.send(exchange, when_done);
    if (!polled.ok()) co_return error(errc::api_unavailable);
    if (polled->status == 202) continue;
    if (!platform::http::is_success(polled->status)) co_return error(errc::auth_failed);
    if (!polled->body) co_return error(errc::invalid_response);
    auto read = read_session(*polled->body);
    if (!read.ok()) co_return error(errc::invalid_response);
    session = std::move(read).value();
  }

  auto auth = co_await state.auth_lock.lock();
  auto keep = [state = &state, written = &*session] { return keep_session(*state, *written); };
  co_await run_blocking(state.blocking, keep);
  {
    auto held = co_await state.session.lock();
    ++state.session_generation;
    *held = std::move(session);
  }
  co_return Json(nullptr);
}

boost::asio::awaitable<Result<Json>> logout(ServiceState& state) {
  if (state.hooks.disconnect_voice) co_await state.hooks.disconnect_voice();
  // The member asked to sign out: a failed hide, already told on standard error, stops nothing.
  (void)co_await state.hooks.hide_overlay();

  (void)co_await api_request(state, "POST", "/api/v1/auth/logout", Json::object());

  auto auth = co_await state.auth_lock.lock();
  {
    auto held = co_await state.session.lock();
    ++state.session_generation;
    held->reset();
  }
  state.hooks.clear_voice_permissions();

  auto remove = [state = &state]() -> Status {
    if (!secure_storage_entry(state->store).ok()) {
      return state->session_in_memory_only ? Status() : Status(error(errc::secure_storage_unavailable));
    }
    delete_stored_session(state->store);
    return {};
  };
  NUBREL_CO_TRY_STATUS(co_await run_blocking(state.blocking, remove));
  co_return Json(nullptr);
}

}  // namespace nubrel::service

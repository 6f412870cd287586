// A release server on loopback over TLS, with the local service's test certificate: each path
// answers as a test scripts it (an asset, a redirect, a status, a body that trickles, comes at a
// slow but steady pace, stops halfway or never ends), and every request's path and headers are
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nubrel::radio::media::testing {

class ReleaseServer {
 public:
  enum class Kind { body, redirect, status, trickle, paced, stalled, endless };

  struct Answer {
    Kind kind = Kind::status;
    unsigned status = 404;
    std::string text;  // the body, or the redirect's Location
    // `paced`: the body in pieces of this size, one every `pause`.
    std::size_t piece = 64 * 1024;
    std::chrono::milliseconds pause{100};
  };

  struct Request {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
  };

  // Skips the test when the local service's certificate is not there.
  static std::filesystem::path certificate_folder() {
    const char* bundle = std::getenv("SSL_CERT_FILE");
    if (!bundle) return {};
    auto folder = std::filesystem::path(bundle).parent_path();
    return std::filesystem::exists(folder / "server.pem") ? folder : std::filesystem::path();
  }

  explicit ReleaseServer(const std::filesystem::path& certificates)
      : tls_(boost::asio::ssl::context::tls_server), acceptor_(io_) {
    tls_.use_certificate_chain_file((certificates / "server.pem").string());
    tls_.use_private_key_file((certificates / "server.key").string(), boost::asio::ssl::context::pem);
    boost::asio::ip::tcp::endpoint local(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(local.protocol());
    acceptor_.bind(local);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    accepting_ = std::thread([this] { accept_all(); });
  }

  ~ReleaseServer() {
    stopping_ = true;
    boost::system::error_code ignored;
    // A connection to ourselves wakes the blocked accept.
    boost::asio::ip::tcp::socket waker(io_);
    waker.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
    accepting_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    for (auto& connection : connections) connection.join();
  }

  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }

  void answer(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void accept_all() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code failed;
      acceptor_.accept(socket, failed);
      if (stopping_) return;
      if (failed) continue;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, socket = std::move(socket)]() mutable { serve(std::move(socket)); });
    }
  }

  void serve(boost::asio::ip::tcp::socket socket) {
    namespace http = boost::beast::http;
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(socket), tls_);
    boost::system::error_code failed;
    stream.handshake(boost::asio::ssl::stream_base::server, failed);
    if (failed) return;
    boost::beast::flat_buffer buffer;
    http::request<http::empty_body> request;
    http::read(stream, buffer, request, failed);
    if (failed) return;
    Request seen{std::string(request.target()), {}};
    for (const auto& field : request) {
      std::string name(field.name_string());
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      seen.headers[name] = std::string(field.value());
    }
    Answer answer;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(seen);
      if (auto found = answers_.find(seen.path); found != answers_.end()) answer = found->second;
    }
    respond(stream, answer);
    stream.shutdown(failed);
  }

  template <class Stream>
  void respond(Stream& stream, const Answer& answer) {
    boost::system::error_code failed;
    auto send = [&](const std::string& bytes) {
      boost::asio::write(stream, boost::asio::buffer(bytes), failed);
      return !failed && !stopping_;
    };
    switch (answer.kind) {
      case Kind::body:
        send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.text.size()) +
             "\r\nConnection: close\r\n\r\n" + answer.text);
        return;
      case Kind::redirect:
        send("HTTP/1.1 " + std::to_string(answer.status) + " Moved\r\nLocation: " + answer.text +
             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      case Kind::status:
        send("HTTP/1.1 " + std::to_string(answer.status) + " No\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno");
        return;
      case Kind::trickle:
        // Announces more than it will ever send, one byte at a time.
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\nConnection: close\r\n\r\n")) return;
        while (send("x")) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
      case Kind::paced: {
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.text.size()) +
                  "\r\nConnection: close\r\n\r\n")) {
          return;
        }
        for (std::size_t at = 0; at < answer.text.size(); at += answer.piece) {
          std::this_thread::sleep_for(answer.pause);
          if (!send(answer.text.substr(at, answer.piece))) return;
        }
        return;
      }
      case Kind::stalled:
        // The whole length announced, half of it sent, then silence with the connection open.
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.text.size()) +
                  "\r\nConnection: close\r\n\r\n" + answer.text.substr(0, answer.text.size() / 2))) {
          return;
        }
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
      case Kind::endless: {
        if (!send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
        const std::string block(1 << 20, 'x');
        while (send(block)) {
        }
        return;
      }
    }
  }

  boost::asio::io_context io_;
  boost::asio::ssl::context tls_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accepting_;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Request> requests_;
  std::vector<std::thread> connections_;
};

}  // namespace nubrel::radio::media::testing

#include "service/invitation_link.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace nubrel::service {

namespace {

constexpr std::string_view kPathPrefix = "/open-nubrel/";
constexpr std::size_t kShortestCode = 40;
constexpr std::size_t kLongestCode = 128;

bool is_code_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

bool is_open_space_code(std::string_view code) {
  if (code.size() < kShortestCode || code.size() > kLongestCode) return false;
  for (char c : code) {
    if (!is_code_character(c)) return false;
  }
  return true;
}

Result<std::string> parse_invitation_link(std::string_view link) {
  auto parsed = boost::urls::parse_uri(trim(link));
  if (!parsed) return error(errc::invalid_invitation);
  // A percent sign stays in a browser's path, so it can never lead to a valid code; refusing it
  // first keeps the normalisation below from decoding it into one.
  if (parsed->encoded_path().contains('%')) return error(errc::invalid_invitation);
  boost::urls::url url(*parsed);
  url.normalize();
  if (url.scheme() != "https" || !url.has_authority()) return error(errc::invalid_invitation);
  const std::string_view path = url.encoded_path();
  if (!path.starts_with(kPathPrefix)) return error(errc::invalid_invitation);
  const std::string_view code = path.substr(kPathPrefix.size());
  if (!is_open_space_code(code)) return error(errc::invalid_invitation);
  return std::string(code);
}

}  // namespace nubrel::service

#include "ui/asset_resolver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/unicode_text.h"

namespace nubrel::ui {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view path) {
  std::string bytes;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 &&
        hex_value(path[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2])));
      i += 2;
    } else {
      bytes.push_back(path[i]);
    }
  }
  return replace_invalid_utf8_subparts(bytes);
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

bool looks_like_html(std::string_view bytes) {
  size_t start = bytes.find_first_not_of(" \t\r\n\f");
  if (start == std::string_view::npos) return false;
  std::string_view text = bytes.substr(start);
  if (starts_with_ignoring_case(text, "<!--")) return true;
  static constexpr std::array<std::string_view, 12> kOpenings = {
      "<!doctype html", "<html", "<head",  "<body", "<script", "<iframe", "<h1",
      "<div",           "<font", "<table", "<a",    "<p"};
  return std::any_of(kOpenings.begin(), kOpenings.end(), [&](std::string_view opening) {
    if (!starts_with_ignoring_case(text, opening) || text.size() == opening.size()) return false;
    char after = text[opening.size()];
    return after == ' ' || after == '>';
  });
}

using Directive = std::pair<std::string, std::vector<std::string>>;

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  while (!policy.empty()) {
    size_t end = policy.find(';');
    std::string_view part = policy.substr(0, end);
    policy = end == std::string_view::npos ? std::string_view() : policy.substr(end + 1);
    std::vector<std::string> words;
    while (!part.empty()) {
      size_t space = part.find(' ');
      if (space != 0) words.emplace_back(part.substr(0, space));
      part = space == std::string_view::npos ? std::string_view() : part.substr(space + 1);
    }
    if (words.empty()) continue;
    directives.push_back({words.front(), {words.begin() + 1, words.end()}});
  }
  return directives;
}

void add_sources(std::vector<Directive>& directives, std::string_view name,
                 const std::vector<std::string_view>& sources) {
  if (sources.empty()) return;
  auto directive = std::find_if(directives.begin(), directives.end(),
                                [&](const Directive& d) { return d.first == name; });
  if (directive == directives.end()) {
    directives.push_back({std::string(name), {}});
    directive = directives.end() - 1;
  }
  auto& list = directive->second;
  if (std::find(list.begin(), list.end(), "'self'") == list.end()) list.emplace_back("'self'");
  list.insert(list.end(), sources.begin(), sources.end());
}

}  // namespace

std::string asset_key_for(std::string_view request_path) {
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  if (ends_with(request_path, "/")) request_path.remove_suffix(1);
  std::string path = percent_decoded(request_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  std::string key;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) key.append("/").append(path, start, end - start);
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string policy_with_hashes(std::string_view policy, const std::vector<CspHashSource>& hashes) {
  std::vector<std::string_view> scripts, styles;
  for (const auto& hash : hashes) {
    (hash.kind == CspHashKind::script ? scripts : styles).push_back(hash.source);
  }
  auto directives = parse_policy(policy);
  add_sources(directives, "script-src", scripts);
  add_sources(directives, "style-src", styles);
  std::string text;
  for (const auto& [name, sources] : directives) {
    if (!text.empty()) text += "; ";
    text += name;
    for (const auto& source : sources) text += " " + source;
  }
  return text;
}

std::string content_type_for(std::string_view request_path, std::string_view bytes) {
  std::string path(request_path.substr(0, request_path.find_first_of("?#")));
  if (ends_with(path, ".svg")) return "image/svg+xml";
  if (bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") return "image/png";
  if (looks_like_html(bytes)) return "text/html";
  if (ends_with(path, ".js")) return "text/javascript";
  if (ends_with(path, ".css")) return "text/css";
  if (ends_with(path, ".html")) return "text/html";
  return "application/octet-stream";
}

std::optional<platform::shell::SchemeResponse> resolve_asset(const AssetStore& store, std::string_view policy,
                                                   std::string_view request_path) {
  std::string key = asset_key_for(request_path);
  std::string resolved;
  std::optional<std::string> bytes;
  for (std::string candidate :
       {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if ((bytes = store.get(candidate))) {
      resolved = std::move(candidate);
      break;
    }
  }
  if (!bytes) return std::nullopt;

  platform::shell::SchemeResponse response;
  response.content_type = content_type_for(request_path, *bytes);
  if (ends_with(resolved, ".html") && !policy.empty()) {
    *bytes = replace_invalid_utf8_subparts(*bytes);
    response.content_security_policy = policy_with_hashes(policy, store.csp_hashes(resolved));
  }
  response.body = std::move(*bytes);
  return response;
}

}  // namespace nubrel::ui

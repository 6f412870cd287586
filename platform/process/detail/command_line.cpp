#include "platform/process/detail/command_line.h"

namespace nubrel::platform::process::detail {

namespace {

// Backslashes are literal except in a run before a quote, where each pair gives one and an odd
// one escapes the quote; the closing quote added here counts as such a quote too.
void append_quoted(std::wstring& line, std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line.append(argument);
    return;
  }
  line.push_back(L'"');
  for (std::size_t at = 0;; ++at) {
    std::size_t backslashes = 0;
    for (; at < argument.size() && argument[at] == L'\\'; ++at) ++backslashes;
    if (at == argument.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[at] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line.push_back(argument[at]);
  }
  line.push_back(L'"');
}

}  // namespace

std::wstring windows_command_line(std::wstring_view program,
                                  const std::vector<std::wstring>& arguments) {
  // The program's name is read up to its closing quote with no escapes, and no file name holds
  // a quote.
  std::wstring line = L"\"";
  line.append(program);
  line.push_back(L'"');
  for (const auto& argument : arguments) {
    line.push_back(L' ');
    append_quoted(line, argument);
  }
  return line;
}

}  // namespace nubrel::platform::process::detail

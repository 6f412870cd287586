#include "platform/shell/detail/hand_over.h"

namespace nubrel::platform::shell::detail {

std::string hand_over_fields(const std::vector<std::string>& args, const std::string& cwd) {
  std::string fields = cwd + '\0';
  for (const auto& arg : args) fields += arg + '\0';
  return fields;
}

std::optional<SecondStart> second_start_of(const std::string& fields) {
  if (fields.empty() || fields.back() != '\0') return std::nullopt;
  SecondStart start;
  std::size_t begin = fields.find('\0') + 1;
  start.cwd = fields.substr(0, begin - 1);
  while (begin < fields.size()) {
    std::size_t end = fields.find('\0', begin);
    start.args.push_back(fields.substr(begin, end - begin));
    begin = end + 1;
  }
  return start;
}

}  // namespace nubrel::platform::shell::detail

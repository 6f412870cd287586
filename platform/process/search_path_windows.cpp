#include "platform/process/search_path.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files/wide_text.h"

namespace nubrel::platform::process {

namespace {

// None when the variable is unset; an empty one is set.
std::optional<std::wstring> environment_text(const wchar_t* name) {
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring text(size, L'\0');
  text.resize(GetEnvironmentVariableW(name, text.data(), size));
  return text;
}

// The system's own folders, as the search path a fresh account starts with.
std::wstring default_search_path() {
  wchar_t system[MAX_PATH];
  wchar_t windows[MAX_PATH];
  const UINT system_length = GetSystemDirectoryW(system, MAX_PATH);
  const UINT windows_length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (system_length == 0 || system_length >= MAX_PATH || windows_length == 0 ||
      windows_length >= MAX_PATH) {
    return L"C:\\Windows\\system32;C:\\Windows";
  }
  return std::wstring(system, system_length) + L";" + std::wstring(windows, windows_length);
}

// The entries of a ';' list, each without the quotes an entry holding a ';' is written in.
std::vector<std::wstring> entries_of(const std::wstring& list) {
  std::vector<std::wstring> entries;
  std::wstring entry;
  bool quoted = false;
  for (wchar_t c : list) {
    if (c == L'"') {
      quoted = !quoted;
    } else if (c == L';' && !quoted) {
      entries.push_back(std::move(entry));
      entry.clear();
    } else {
      entry.push_back(c);
    }
  }
  entries.push_back(std::move(entry));
  return entries;
}

bool same_text_ignoring_case(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The names a program is found by: as it is when it ends with a program's extension (PATHEXT),
// else with each of them in turn.
std::vector<std::wstring> candidate_names(const std::wstring& name) {
  const std::wstring extensions = environment_text(L"PATHEXT").value_or(L".COM;.EXE;.BAT;.CMD");
  std::vector<std::wstring> names;
  const std::wstring given_extension = std::filesystem::path(name).extension().native();
  for (const auto& extension : entries_of(extensions)) {
    if (extension.empty()) continue;
    if (!given_extension.empty() && same_text_ignoring_case(given_extension, extension))
      return {name};
    names.push_back(name + extension);
  }
  return names;
}

}  // namespace

std::optional<std::filesystem::path> find_on_search_path(std::string_view name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
  const std::wstring wide_name = files::wide_from_utf8(name);
  const std::wstring path = environment_text(L"PATH").value_or(default_search_path());
  const auto names = candidate_names(wide_name);
  for (const auto& entry : entries_of(path)) {
    const std::filesystem::path folder(entry);
    if (!folder.is_absolute()) continue;
    for (const auto& candidate_name : names) {
      auto candidate = folder / candidate_name;
      std::error_code failed;
      if (std::filesystem::is_regular_file(candidate, failed)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace nubrel::platform::process

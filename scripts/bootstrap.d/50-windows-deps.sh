# Builds the Windows libraries of scripts/windows-deps.txt once per pinned version into a cache
# shared by every checkout (scripts/windows-deps prints where). Without the mingw-w64 compiler there
# is no Windows build to feed.
windows_deps() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || return 0
  "$root/scripts/windows-deps" >/dev/null
}
windows_deps

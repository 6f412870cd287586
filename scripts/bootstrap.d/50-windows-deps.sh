# Starts building the Windows libraries of scripts/windows-deps.txt (once per pinned version, into a
# cache shared by every checkout) in the background, where it outlives the bootstrap: the windows
# preset's configure asks scripts/windows-deps for them again, which waits for this build to end.
# Without the mingw-w64 compiler there is no Windows build to feed.
start_windows_deps() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || return 0
  nohup "$root/scripts/windows-deps" >"$root/.cache/windows-deps.log" 2>&1 </dev/null &
}

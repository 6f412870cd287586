# Builds ui/page/dist, which the program embeds, when a page source is newer than the build. The
# page is compiled against the protocol the debug build writes from the command table, so that
# target comes first.
page_protocol() {
  (cd "$root" && cmake --preset debug && cmake --build --preset debug --target nubrel_page_protocol_file) \
    >"$root/.cache/page-protocol.log" 2>&1 || { cat "$root/.cache/page-protocol.log" >&2; return 1; }
}

page_dist() {
  local page=$root/ui/page
  [ -f "$page/package.json" ] && [ -d "$page/node_modules" ] || return 0
  grep -q '"build"' "$page/package.json" || return 0
  page_protocol || return 1
  if [ -f "$page/dist/index.html" ] && [ ! "$root/build-info.json" -nt "$page/dist/index.html" ] &&
    [ -z "$(find "$page" \( -path "$page/node_modules" -o -path "$page/dist" \) -prune -o \
      -type f -newer "$page/dist/index.html" -print -quit)" ]; then
    return 0
  fi
  echo "bootstrap: building the page"
  (cd "$page" && npm run build --silent >"$root/.cache/page-build.log" 2>&1) ||
    { cat "$root/.cache/page-build.log" >&2; return 1; }
}

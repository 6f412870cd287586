# Builds ui/page/dist, which the program embeds, when a page source is newer than the build.
page_dist() {
  local page=$root/ui/page
  [ -f "$page/package.json" ] && [ -d "$page/node_modules" ] || return 0
  grep -q '"build"' "$page/package.json" || return 0
  if [ -f "$page/dist/index.html" ] && [ ! "$root/build-info.json" -nt "$page/dist/index.html" ] &&
    [ -z "$(find "$page" \( -path "$page/node_modules" -o -path "$page/dist" \) -prune -o \
      -type f -newer "$page/dist/index.html" -print -quit)" ]; then
    return 0
  fi
  echo "bootstrap: building the page"
  (cd "$page" && npm run build --silent >"$root/.cache/page-build.log" 2>&1) ||
    { cat "$root/.cache/page-build.log" >&2; return 1; }
}
page_dist

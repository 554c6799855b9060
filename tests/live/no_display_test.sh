#!/usr/bin/env bash
# rig live with no display: one line saying so and exit 1 at once, whether
# nothing names a display or the one named does not answer (SDL would fall
# back on a driver that draws nowhere and run unseen).
#   no_display_test.sh RIG MODULES
set -uo pipefail
rig=$1
modules=$2
fail=0
check() {
  local what=$1; shift
  local out status
  out=$(timeout 10 env -u SDL_VIDEODRIVER "$@" "$rig" live --modules "$modules" --quit-after 5 2>&1 >/dev/null)
  status=$?
  if [ "$status" != 1 ] || ! grep -q '^rig: no display to open the window on' <<<"$out"; then
    echo "no_display_test: $what: exit $status, said: $out" >&2
    fail=1
  fi
}
check "no DISPLAY" env -u DISPLAY -u WAYLAND_DISPLAY
check "a DISPLAY with no server" env -u WAYLAND_DISPLAY DISPLAY=:97 XDG_RUNTIME_DIR=
# Asked for by name, the offscreen driver runs.
out=$(SDL_VIDEODRIVER=offscreen timeout 10 "$rig" live --modules "$modules" --quit-after 0.5 2>&1) ||
  { echo "no_display_test: SDL_VIDEODRIVER=offscreen failed: $out" >&2; fail=1; }
[ "$fail" = 0 ] && echo "no_display_test: refused without a display, ran offscreen when asked"
exit "$fail"

# shellcheck shell=bash
# Sourced by the scripts that run the Windows programs under wine on an X
# display of their own: the window tests and the pacing bench. They set
# wine, wineserver, prefix (WINEPREFIX) and work (a scratch folder) first,
# and stop Xvfb (xvfb_pid) in their exit trap.

# xvfb_start <WxH> <seconds to wait> <exit status on failure>: starts Xvfb on
# a free display, which it writes to a descriptor once it accepts
# connections; sets xvfb_pid and exports DISPLAY.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/xvfb_display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + $2))
  until grep -q '^[0-9][0-9]*$' "$work/xvfb_display" 2>/dev/null; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ $SECONDS -gt $deadline ]; then
      echo "Xvfb did not start:" >&2
      cat "$work/xvfb.log" >&2
      exit "$3"
    fi
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$work/xvfb_display")"
  export DISPLAY
}

# wine_prefix_ensure <marker name> <exit status on failure>: makes the
# prefix when it lacks the marker (written last: a prefix without it was
# left half made), without the Mono and Gecko installers, which would ask
# on the display, and with unmanaged windows, which close at once without
# a window manager.
wine_prefix_ensure() {
  [ -f "$prefix/$1" ] && return 0
  rm -rf "$prefix"
  echo "creating the wine prefix $prefix"
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >"$work/wineboot.log" 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log" >&2
    exit "$2"
  }
  "$wineserver" -w
  touch "$prefix/$1"
}

# shellcheck shell=bash
# Sourced by the scripts that run the Windows programs under wine, most on
# an X display of their own: the window, render and wave-out tests and the
# Windows benches. They set wine, wineserver, prefix (WINEPREFIX) and work
# (a scratch folder) first, and call xvfb_wine_stop in their exit trap.

# xvfb_wine_enter <seconds> <exit status on failure>: only wine's own
# variables from here on (no display but ours), and one user of the prefix
# at a time, since a wineserver serves one display: waits up to <seconds>
# for its lock.
xvfb_wine_enter() {
  unset DISPLAY WAYLAND_DISPLAY
  export WINEPREFIX=$prefix WINEDEBUG=-all
  exec 9>"$prefix.lock"
  if ! flock -w "$1" 9; then
    echo "the prefix $prefix stayed locked for $1 s" >&2
    exit "$2"
  fi
}

# xvfb_wine_stop: for the exit traps. Every wine process of the prefix is
# ours: once wine_started is set they are waited for, and ended by the
# wineserver when they do not end in time; then Xvfb (xvfb_pid) is stopped.
xvfb_wine_stop() {
  if [ -n "${wine_started:-}" ]; then
    timeout 60 "$wineserver" -w || "$wineserver" -k
  fi
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}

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
# a window manager. When GH_WINE_PREFIX_TEMPLATE names a prefix made so
# (wine_template.sh; test.sh makes one while the programs build), the
# prefix is a copy of it: a second instead of wineboot's quarter of a
# minute. The libraries and programs, which wine only reads and which are
# nearly all of a prefix's 700 MB, are hard links to the template's; every
# other file (the registry, the .ini files) is a copy of its own. The copy
# leaves out the name of its wineserver's scratch folder, which a server
# of its own makes anew.
wine_prefix_ensure() {
  [ -f "$prefix/$1" ] && return 0
  rm -rf "$prefix"
  local template=${GH_WINE_PREFIX_TEMPLATE:-}
  if [ -n "$template" ] && [ -f "$template/$WINE_TEMPLATE_MARKER" ]; then
    echo "copying the wine prefix $template to $prefix"
    if cp -al "$template" "$prefix" && rm -f "$prefix/$WINE_TEMPLATE_MARKER" "$prefix/wineserver" &&
       find "$prefix" -type f ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.drv' ! -iname '*.sys' \
         ! -iname '*.ocx' ! -iname '*.cpl' ! -iname '*.acm' ! -iname '*.tlb' ! -iname '*.nls' \
         -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f" || exit 1; done' sh {} +; then
      touch "$prefix/$1"
      return 0
    fi
    rm -rf "$prefix"
  fi
  echo "creating the wine prefix $prefix"
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot --init >"$work/wineboot.log" 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log" >&2
    exit "$2"
  }
  "$wineserver" -w
  touch "$prefix/$1"
}
readonly WINE_TEMPLATE_MARKER=.template_ready

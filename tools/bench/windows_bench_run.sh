# Runs a Windows bench under wine on an X display of its own; sourced by
# run_pacing_bench.sh and run_render_bench.sh after they have set:
#   bench_exe      the .exe (the caller's first argument or its default)
#   bench_prefix   the wine prefix, made when missing with
#                  HKCU\Software\Wine\X11 Driver Managed=N
#   bench_screen   the Xvfb screen, WxH
#   bench_fail     exit statuses above this also print the bench's errors
# and called with the bench's own options, from the repository's root. The
# Xvfb runs on a free display number and stops at the end; DISPLAY from the
# caller is never used. The exit status is the bench's, or 2 when it could
# not run.
. tests/windows/xvfb_wine.sh

if [ ! -f "$bench_exe" ]; then
  echo "no $bench_exe: build it with 'bash build.sh windows'" >&2
  exit 2
fi
bench_exe=$(realpath "$bench_exe")
mkdir -p build
prefix=$(realpath -m "$bench_prefix")
name=$(basename "$bench_exe" .exe)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

work=$(mktemp -d "/tmp/$name.XXXXXX")
xvfb_pid="" wine_started=""
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  set +e
  xvfb_wine_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

xvfb_wine_enter 600 2

xvfb_start "$bench_screen" 20 2

wine_started=1
wine_prefix_ensure ".${name}_ready" 2

# The bench's saves folder goes beside its copy. Output through files:
# wine's helper processes would hold a pipe open.
cp "$bench_exe" "$work/"
(cd "$work" && "$wine" "./$name.exe" "$@" >out.txt 2>err.txt)
status=$?
tr -d '\r' <"$work/out.txt"
if [ $status -gt "$bench_fail" ]; then
  tr -d '\r' <"$work/err.txt" >&2
fi
exit $status

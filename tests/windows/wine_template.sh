#!/usr/bin/env bash
# Makes the wine prefix that the Windows suite's display tests copy for
# prefixes of their own (wine_prefix_ensure in xvfb_wine.sh):
#   wine_template.sh TEMPLATE
# made as wine_prefix_ensure makes a prefix, without a display; a prefix
# that already has its marker is kept. test.sh runs it while the programs
# build and gives its path to the suite in GH_WINE_PREFIX_TEMPLATE.
set -u
. "$(dirname "$0")/xvfb_wine.sh"
if [ $# -ne 1 ]; then
  echo "usage: $0 TEMPLATE" >&2
  exit 2
fi
prefix=$1 work=$1.work
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
unset DISPLAY WAYLAND_DISPLAY GH_WINE_PREFIX_TEMPLATE
export WINEPREFIX=$prefix WINEDEBUG=-all
mkdir -p "$work"
wine_prefix_ensure "$WINE_TEMPLATE_MARKER" 1

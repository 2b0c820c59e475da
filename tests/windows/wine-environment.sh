# Sourced by the Wine runners: WINE and WINEPREFIX from the first two arguments (the caller shifts
# them), a 64-bit prefix without the Mono/Gecko installers (they would wait for a click), and the
# wineserver that belongs to that Wine.
export WINE=$1 WINEPREFIX=$2
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$WINE")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo wineserver)
export WINESERVER=$wineserver

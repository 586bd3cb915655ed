#!/usr/bin/env bash
# Makes docs/screenshot.png from the real program: the main window on a fresh demo server, under
# a virtual X server, after a search and a selection made with the keys, the mouse resting on
# the list so that its tooltip shows the selection's total.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
install_missing "${bovanel_packages[@]}" xvfb xauth xdotool imagemagick
build_bovanel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$BOVANEL_BUILD/bin/bovanel-db"
"$db" init "$work/demo" --rows 20000 >/dev/null
# A CIP number with about a screenful of unstamped contracts.
cip=$("$db" query "$work/demo" HALVERN "SELECT CIPNO FROM VW_BV_GETTRANS WHERE SYSTEM_CD = 'CN' AND \
(PERIODSTAMP = '' OR PERIODSTAMP IS NULL) GROUP BY CIPNO ORDER BY ABS(COUNT(*) - 40), CIPNO LIMIT 1" | tail -n 1)

export BOVANEL_BIN="$BOVANEL_BUILD/bin/bovanel" DEMO="$work/demo" CIP="$cip" SHOT="$work/shot.png"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -euo pipefail -c '
    "$BOVANEL_BIN" "sqlite:$DEMO" &
    app=$!
    window=$(xdotool search --sync --onlyvisible --name "^Transaction Date Stamping")
    xdotool windowfocus --sync "$window"
    sleep 1
    # Focus starts on the first transaction type; two stops on is the first search key, from
    # which the arrows go down and across to " CIP #"; the next stop is the search text.
    xdotool key --delay 100 Tab Tab Down Right Tab
    xdotool type --delay 20 "$CIP"
    xdotool key Return
    sleep 2
    # From the search text to the list, then three rows visited, each joining the selection.
    xdotool key --delay 100 Tab Tab Tab Tab Tab Tab Tab Down Down Down
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT * 3 / 4))
    sleep 2
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOT"
    kill "$app"
'
mkdir -p "$BOVANEL_ROOT/docs"
mv "$work/shot.png" "$BOVANEL_ROOT/docs/screenshot.png"
echo "wrote docs/screenshot.png"

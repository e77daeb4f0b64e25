#!/usr/bin/env bash
# The X11 window under Xvfb with the real training on a small generated file: title and
# class; covered and uncovered during training it shows its loading line again, the same
# pixels as before; Alt+Tab is ignored; Tab pressed during training is handled after it, with the screenshot
# of the record it picked, and exit status 0 after the window is closed. A second run
# closed during training ends within two seconds, with status 0 and whole progress lines.
# Usage: x11_e2e.sh CNN_DEMO E2E_TOOL X11_CLOSE_WINDOW X11_COVER_WINDOW
set -euo pipefail
demo=$1 tool=$2 close_window=$3 cover_window=$4
. "$(dirname "$0")/e2e_common.sh"
need Xvfb xdotool timeout
for program in import compare identify; do
  [ -x "/usr/bin/$program" ] || skip "ImageMagick's $program is not installed"
done

make_work
start_xvfb
cd "$work"
"$demo" --jobs 0 >out.txt 2>err.txt &
demo_pid=$!
pids+=("$demo_pid")

wid=$(find_window) || true
[ -n "$wid" ] || fail "no window titled 'Neural Network CFAR100 B': $(cat err.txt)"
xdotool search --class '^NeuralNetwork$' | grep -qx "$wid" || fail "WM_CLASS is not NeuralNetwork"

# Covered and uncovered while it trains: the window repaints what it showed.
wait_for 600 grep -q '^case ' out.txt || fail "training did not start: $(cat err.txt)"
/usr/bin/import -window "$wid" before.png
[ "$(/usr/bin/identify -format '%k' before.png)" -gt 1 ] || fail "the window showed nothing before it was covered"
"$cover_window" "$wid" || fail "cannot cover the window"
sleep 0.5
/usr/bin/import -window "$wid" after.png
[ "$(progress_count out.txt)" -lt "$("$tool" progress-lines data/train.bin)" ] ||
  fail "training ended before the window was uncovered: nothing was checked"
differing=$(/usr/bin/compare -metric AE before.png after.png null: 2>&1 || true)
[ "$differing" = 0 ] || fail "uncovered during training, the window differs in $differing pixels"

# Alt with a key is a system key on Windows, which the handler never sees: were Alt+Tab
# handled, it would draw the record that the first Tab is checked for below.
xdotool windowfocus --sync "$wid"
xdotool key alt+Tab alt+Return
tab_during_training_then_close "$wid"

# Closed during training: the program ends at once with status 0.
rm -f out.txt err.txt
"$demo" --jobs 1 >out.txt 2>err.txt &
demo_pid=$!
pids+=("$demo_pid")
wid=$(find_window) || true
[ -n "$wid" ] || fail "no window on the second run: $(cat err.txt)"
wait_for 600 grep -q '^case ' out.txt || fail "training did not start: $(cat err.txt)"
"$close_window" "$wid"
closed=$SECONDS
status=0
timeout 2 tail --pid="$demo_pid" -f /dev/null || fail "still running 2 s after the window was closed"
wait "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing the window during training"
echo "closed during training: ended within $((SECONDS - closed)) s"
[ "$(progress_count out.txt)" -lt "$("$tool" progress-lines data/train.bin)" ] ||
  fail "training ended before the window was closed: nothing was checked"
[ -z "$(grep -v '^case [0-9]* err=[0-9.]*$' out.txt)" ] || fail "a cut line on standard output: $(tail -c 80 out.txt)"
[ "$(tail -c1 out.txt | od -An -c | tr -d ' ')" = '\n' ] || fail "standard output ends inside a line"
echo "PASS"

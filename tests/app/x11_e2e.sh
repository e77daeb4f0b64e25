#!/usr/bin/env bash
# The X11 window under Xvfb with the real training on a small generated file: title and
# class, Tab pressed during training and handled after it, the screenshot of the record
# it picked, and exit status 0 after the window is closed.
# Usage: x11_e2e.sh CNN_DEMO E2E_TOOL X11_CLOSE_WINDOW
set -euo pipefail
demo=$1 tool=$2 close_window=$3
. "$(dirname "$0")/e2e_common.sh"
need Xvfb xdotool timeout
[ -x /usr/bin/import ] || skip "ImageMagick's import is not installed"

make_work
start_xvfb
cd "$work"
"$demo" --jobs 0 >out.txt 2>err.txt &
demo_pid=$!
pids+=("$demo_pid")

wid=$(find_window) || true
[ -n "$wid" ] || fail "no window titled 'Neural Network CFAR100 B': $(cat err.txt)"
xdotool search --class '^NeuralNetwork$' | grep -qx "$wid" || fail "WM_CLASS is not NeuralNetwork"

# A key pressed while the first timer message trains waits in the queue until it ends.
wait_for 600 grep -q '^case ' out.txt || fail "training did not start: $(cat err.txt)"
xdotool windowfocus --sync "$wid"
xdotool key Tab
wait_for_training "$demo_pid" out.txt "$("$tool" progress-lines data/train.bin)"
check_window_screenshot "$wid" shot.png

"$close_window" "$wid"
status=0
wait "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"
echo "PASS"

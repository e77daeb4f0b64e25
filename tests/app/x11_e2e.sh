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

tab_during_training_then_close "$wid"
echo "PASS"

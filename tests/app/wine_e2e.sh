#!/usr/bin/env bash
# The Win32 program, cross-compiled with MinGW-w64 and run under Wine in Xvfb, with the
# real training on a small generated file: its progress lines (byte for byte those of the
# Linux build), Tab handled after training, the screenshot of the record it picked, and
# exit status 0 after the window is closed; then a bank saved by the Linux build, loaded
# with --bank and --jobs from the command line; last, a bank the Windows program trains and
# writes itself through its own file calls, byte for byte the Linux one.
# Usage: wine_e2e.sh SOURCE_DIR MINGW_BUILD_DIR CNN_DEMO E2E_TOOL X11_CLOSE_WINDOW
set -euo pipefail
source_dir=$1 mingw_build=$2 demo=$3 tool=$4 close_window=$5
. "$(dirname "$0")/e2e_common.sh"
need Xvfb xdotool timeout wine x86_64-w64-mingw32-g++-posix
[ -x /usr/bin/import ] || skip "ImageMagick's import is not installed"

cmake -S "$source_dir" -B "$mingw_build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCNN_BUILD_TESTS=OFF -DCNN_BUILD_BENCH=OFF >/dev/null
cmake --build "$mingw_build" --target cnn-demo -j 4 >/dev/null || fail "the MinGW-w64 build failed"
exe="$mingw_build/app/cnn-demo.exe"

make_work
start_xvfb
# A prefix of its own, so a wineserver of its own (Wine starts one per prefix): another
# Wine program on the machine neither serves these processes nor sees them. That server
# is ended on exit. Wine's own temporary files (its server's folder) stay in the work folder,
# removed with it.
mkdir "$work/tmp"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEPREFIX="$work/wineprefix" TMPDIR="$work/tmp"
trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n5 "$work/wineboot.log")"
wineserver -w || true
cd "$work"
wine "$exe" >out.txt 2>err.txt &
demo_pid=$!
pids+=("$demo_pid")

wid=$(find_window) || true
[ -n "$wid" ] || fail "no window titled 'Neural Network CFAR100 B': $(cat err.txt)"

tab_during_training_then_close "$wid"

# The same training on Linux prints the same lines: every result is defined to the bit.
# It also saves the bank for the next run.
"$demo" --headless --jobs 0 --bank bank.cnn >linux.txt
diff <(grep '^case ' out.txt | tr -d '\r') <(grep '^case ' linux.txt) >/dev/null ||
  fail "the Windows progress lines differ from the Linux ones"

# The Windows program loads the Linux bank instead of training: no progress line, and the
# first Tab shows the record it shows after training, since the generator is restored too.
wine "$exe" --bank bank.cnn --jobs 2 >bank-out.txt 2>bank-err.txt &
demo_pid=$!
pids+=("$demo_pid")
wid=$(find_window) || true
[ -n "$wid" ] || fail "no window with --bank: $(cat bank-err.txt)"
sleep 1  # the first timer tick installs the bank; a Tab before it would draw too early
xdotool windowfocus --sync "$wid"
xdotool key Tab
check_window_screenshot "$wid" bank-shot.png
"$close_window" "$wid"
status=0
wait "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing the window with --bank"
! grep -q '^case ' bank-out.txt || fail "the Windows program trained although given a bank"

# A bank file that does not exist yet: the Windows program trains, then writes it.
wine "$exe" --bank win.cnn --jobs 2 >win-out.txt 2>win-err.txt &
demo_pid=$!
pids+=("$demo_pid")
wid=$(find_window) || true
[ -n "$wid" ] || fail "no window with a new --bank file: $(cat win-err.txt)"
wait_for "$TRAINING_LIMIT" test -s win.cnn || fail "the Windows program wrote no bank: $(cat win-err.txt)"
"$close_window" "$wid"
status=0
wait "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after writing the bank"
cmp -s win.cnn bank.cnn || fail "the bank the Windows program wrote differs from the Linux one"
[ -z "$(find . -maxdepth 1 -name '.*.tmp')" ] || fail "the Windows writer left a temporary file"
echo "PASS"

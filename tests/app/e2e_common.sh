# Shared by the end-to-end window tests (sourced): a scratch folder with a small training
# file, an Xvfb server, waiting with a time limit. Exit status 77 means "skipped".

SKIP=77
RECORDS=3            # coarse classes 0 to 2: four networks train, the others have no sample
TRAINING_LIMIT=1500  # seconds allowed for the whole training

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit $SKIP; }
need() { local program; for program in "$@"; do command -v "$program" >/dev/null || skip "$program is not installed"; done; }

# Everything started here is ended on exit, by its own process id.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${work:-}" ] && rm -rf "$work"
}
trap cleanup EXIT

# $work with data/train.bin of $RECORDS test records.
make_work() {
  work=$(mktemp -d)
  mkdir "$work/data"
  "$tool" records "$work/data/train.bin" "$RECORDS" || fail "cannot write the training file"
}

# Polls the command until it succeeds or $1 seconds pass.
wait_for() {
  local limit=$1; shift
  local start=$SECONDS
  until "$@"; do
    [ $((SECONDS - start)) -lt "$limit" ] || return 1
    sleep 0.5
  done
}

# A 24-bit Xvfb on a display number it picks itself; sets DISPLAY.
start_xvfb() {
  local display_file="$work/display"
  exec {display_fd}>"$display_file"
  Xvfb -displayfd "$display_fd" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec {display_fd}>&-
  wait_for 20 test -s "$display_file" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$display_file")"
  echo "Xvfb on $DISPLAY"
}

progress_count() { grep -c '^case ' "$1" 2>/dev/null || true; }

# Waits for the training of the program with process id $1, writing to $2, to print all
# $3 progress lines; fails when the program ends first.
wait_for_training() {
  local pid=$1 out=$2 expected=$3 start=$SECONDS
  while [ "$(progress_count "$out")" -lt "$expected" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended during training: $(tail -n3 "$out")"
    [ $((SECONDS - start)) -lt "$TRAINING_LIMIT" ] || fail "training took over $TRAINING_LIMIT s"
    sleep 1
  done
  echo "training done in about $((SECONDS - start)) s"
}

# The window with the exact title; its X window id.
find_window() {
  timeout 60 xdotool search --sync --name '^Neural Network CFAR100 B$' | head -n1
}

# Screenshots the window until the checker accepts one (the last paint may still be on
# its way) or 20 s pass; the last screenshot is kept as $2.
check_window_screenshot() {
  local wid=$1 shot=$2 start=$SECONDS
  until /usr/bin/import -window "$wid" "$shot" && "$tool" check-screenshot "$shot" "$work/data/train.bin"; do
    [ $((SECONDS - start)) -lt 20 ] || fail "the window does not show the record Tab picked"
    sleep 1
  done
}

# Presses Tab in window $1 while the first timer message trains (it waits in the queue until
# training ends), checks the screenshot of the record it picked, closes the window and
# expects exit status 0. Needs $demo_pid, $close_window and the program's out.txt, err.txt.
tab_during_training_then_close() {
  local wid=$1 status=0
  wait_for 600 grep -q '^case ' out.txt || fail "training did not start: $(cat err.txt)"
  xdotool windowfocus --sync "$wid"
  xdotool key Tab
  wait_for_training "$demo_pid" out.txt "$("$tool" progress-lines data/train.bin)"
  check_window_screenshot "$wid" shot.png
  "$close_window" "$wid"
  wait "$demo_pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after closing the window"
}

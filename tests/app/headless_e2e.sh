#!/usr/bin/env bash
# Headless run with the real training on a small generated file: the status lines in
# order around the progress lines, a screenshot of the record Tab picked, and the same
# standard output, byte for byte, with one job as with four, and with the progress display
# on standard error redrawn in place on a terminal as written line by line to a file.
# --jobs 0 runs under taskset on two cores and must train with two jobs.
# Usage: headless_e2e.sh CNN_DEMO E2E_TOOL
set -euo pipefail
demo=$1 tool=$2
. "$(dirname "$0")/e2e_common.sh"

need taskset script
make_work
cd "$work"
# Two cores for --jobs 0 where processors 0 and 1 may be used; all of them otherwise.
two_cores=(taskset -c 0-1)
"${two_cores[@]}" true 2>/dev/null || two_cores=()
"${two_cores[@]}" "$demo" --headless --jobs 0 --keys Tab,Enter,Space,x --screenshot shot.png \
  >out.txt 2>err.txt || fail "cnn-demo --headless exited with $?: $(cat err.txt)"
if [ "${#two_cores[@]}" -gt 0 ]; then
  grep -q '^training 21 networks on data/train.bin: [0-9]* steps, 2 jobs at once$' err.txt ||
    fail "--jobs 0 on two cores did not train with two jobs: $(head -n1 err.txt)"
else
  echo "processors 0 and 1 are not both usable here: --jobs 0 is not checked on two cores"
fi
[ "$(grep -c '^training: [0-9]*/21 networks' err.txt)" -eq 21 ] ||
  fail "not one display line per network on a file: $(cat err.txt)"
grep '^training: ' err.txt | tail -n1 | grep -q '^training: 21/21 networks, ' ||
  fail "last display line: $(grep '^training: ' err.txt | tail -n1)"
# After training: the key hint, then a line per Tab and per Enter.
mapfile -t notes < <(grep -v '^training' err.txt)
[ "${#notes[@]}" -eq 3 ] || fail "${#notes[@]} lines after the display: ${notes[*]}"
[[ "${notes[0]}" == "keys: Tab shows "* ]] || fail "no key hint: ${notes[0]}"
[[ "${notes[1]}" =~ ^Tab:\ record\ [0-9]+\ of\ $RECORDS,\ true\ class\ .+\ /\ .+$ ]] || fail "Tab: ${notes[1]}"
[[ "${notes[2]}" =~ ^Enter:\ coarse\ .+\;\ fine\ .+$ ]] || fail "Enter: ${notes[2]}"

expected=$("$tool" progress-lines data/train.bin)
[ "$(progress_count out.txt)" -eq "$expected" ] ||
  fail "$(progress_count out.txt) progress lines, expected $expected"

# Status lines: one paint before training, one after, one after Tab, one after Enter;
# Space and x paint nothing.
mapfile -t status < <(grep '^status: ' out.txt)
[ "${#status[@]}" -eq 4 ] || fail "${#status[@]} status lines: ${status[*]}"
[ "${status[0]}" = "status: Loading Training data 1 of 21" ] || fail "first: ${status[0]}"
[ "${status[1]}" = "status: results: ? 0.0 confidence" ] || fail "after training: ${status[1]}"
[ "${status[2]}" = "status: results: ? 0.0 confidence" ] || fail "after Tab: ${status[2]}"
[[ "${status[3]}" =~ ^status:\ results:\ [a-z\ -]+\ [0-9]+\.[0-9]\ confidence$ ]] ||
  fail "after Enter: ${status[3]}"
head -n1 out.txt | grep -qx 'status: Loading Training data 1 of 21' ||
  fail "the first paint did not come before training"
first_after=$(grep -n '^status: results' out.txt | head -n1 | cut -d: -f1)
last_case=$(grep -n '^case ' out.txt | tail -n1 | cut -d: -f1)
[ "$first_after" -gt "$last_case" ] || fail "a result line came before training ended"

"$tool" check-screenshot shot.png data/train.bin || fail "the screenshot does not show the record"
[ -z "$(find . -maxdepth 1 -name '*.tmp')" ] || fail "a temporary screenshot was left behind"

"$demo" --headless --jobs 1 --keys Tab,Enter,Space,x >out-1.txt 2>/dev/null ||
  fail "cnn-demo --headless --jobs 1 exited with $?"
# Standard error a terminal (script's), standard output a file: the display redraws in place.
script -qec "'$demo' --headless --jobs 4 --keys Tab,Enter,Space,x >out-4.txt" /dev/null >tty.txt ||
  fail "cnn-demo --headless --jobs 4 exited with $?"
grep -q $'\rtraining: 21/21 networks, ' tty.txt || fail "no display redrawn in place on the terminal"
cmp -s out-1.txt out-4.txt || fail "--jobs 1 and --jobs 4 print different output: $(cmp out-1.txt out-4.txt)"
cmp -s out-1.txt out.txt || fail "--jobs 0 prints other output than --jobs 1: $(cmp out-1.txt out.txt)"
echo "${status[3]}"
echo "PASS"

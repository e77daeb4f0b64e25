#!/usr/bin/env bash
# Headless run with the real training on a small generated file: the status lines in
# order around the progress lines, a screenshot of the record Tab picked, and the same
# standard output, byte for byte, with one job as with four.
# Usage: headless_e2e.sh CNN_DEMO E2E_TOOL
set -euo pipefail
demo=$1 tool=$2
. "$(dirname "$0")/e2e_common.sh"

make_work
cd "$work"
"$demo" --headless --jobs 0 --keys Tab,Enter,Space,x --screenshot shot.png >out.txt ||
  fail "cnn-demo --headless exited with $?"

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

for jobs in 1 4; do
  "$demo" --headless --jobs "$jobs" --keys Tab,Enter,Space,x >"out-$jobs.txt" ||
    fail "cnn-demo --headless --jobs $jobs exited with $?"
done
cmp -s out-1.txt out-4.txt || fail "--jobs 1 and --jobs 4 print different output: $(cmp out-1.txt out-4.txt)"
cmp -s out-1.txt out.txt || fail "--jobs 0 prints other output than --jobs 1: $(cmp out-1.txt out.txt)"
echo "${status[3]}"
echo "PASS"

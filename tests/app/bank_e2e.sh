#!/usr/bin/env bash
# Bank files end to end, with the real training on a one-record file (two networks train):
# a bank from cnn-data train, loaded by cnn-demo --headless --bank, gives the status lines
# of a fresh run without training; the fresh run saves the same bytes; every bad bank is
# refused with status 1 and left as it was.
# Usage: bank_e2e.sh CNN_DEMO CNN_DATA E2E_TOOL
set -euo pipefail
demo=$1 data=$2 tool=$3
. "$(dirname "$0")/e2e_common.sh"

RECORDS=1
make_work
cd "$work"
keys=Tab,Enter,Tab,Enter,Space,Enter

"$data" train data/train.bin trained.cnn --jobs 2 --out pictures >train.txt 2>train-err.txt ||
  fail "cnn-data train exited with $?: $(cat train-err.txt)"
grep -qx "wrote pictures/kernels.png and pictures/training-error.png" train-err.txt ||
  fail "cnn-data train --out did not say it drew its pictures: $(cat train-err.txt)"
for picture in pictures/kernels.png pictures/training-error.png; do
  [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "$picture is no PNG"
done
"$demo" --headless --jobs 2 --bank fresh.cnn --keys "$keys" >fresh.txt 2>fresh-err.txt ||
  fail "cnn-demo --bank on a new file exited with $?: $(cat fresh-err.txt)"
[ "$(progress_count train.txt)" -eq "$("$tool" progress-lines data/train.bin)" ] ||
  fail "cnn-data train printed $(progress_count train.txt) progress lines"
diff <(grep '^case ' fresh.txt) train.txt >/dev/null ||
  fail "cnn-data train prints other progress lines than cnn-demo"
cmp -s trained.cnn fresh.cnn || fail "cnn-demo and cnn-data train saved different banks"

"$demo" --headless --bank trained.cnn --keys "$keys" >loaded.txt 2>loaded-err.txt ||
  fail "cnn-demo --bank exited with $?: $(cat loaded-err.txt)"
! grep -q '^case ' loaded.txt || fail "a loaded bank printed progress lines"
diff <(grep '^status: ' fresh.txt) loaded.txt >/dev/null ||
  fail "the loaded bank's status lines differ from the fresh run's: $(diff <(grep '^status: ' fresh.txt) loaded.txt)"

# Bad banks: status 1, the file and the reason named, no training, the file unchanged.
size=$(stat -c %s trained.cnn)
cut_at() { head -c "$1" trained.cnn >"$2"; }
set_byte() { cp trained.cnn "$3"; printf "$2" | dd of="$3" bs=1 seek="$1" conv=notrunc status=none; }
cut_at 30 cut-header.cnn
cut_at 70 cut-sizes.cnn
cut_at 196 cut-conv.cnn
cut_at 2596 cut-conv-pairs.cnn
cut_at 7396 cut-fc.cnn
cut_at $((size - 40)) cut-fc-pairs.cnn
cut_at $((size - 2)) cut-checksum.cnn
set_byte 400000 '\x55' flipped.cnn
set_byte 8 '\x02' version.cnn
set_byte 0 'X' magic.cnn
: >empty.cnn
mkdir folder.cnn
check_refused() {
  local bank=$1 reason=$2 before status=0
  before=$(sha256sum "$bank" 2>/dev/null || echo folder)
  "$demo" --headless --bank "$bank" --keys Tab >bad.txt 2>bad-err.txt || status=$?
  [ "$status" -eq 1 ] || fail "$bank: exit status $status"
  grep -qF "cnn-demo: $bank" bad-err.txt || fail "$bank: the message does not name it: $(cat bad-err.txt)"
  grep -qF "$reason" bad-err.txt || fail "$bank: expected '$reason', got: $(cat bad-err.txt)"
  [ ! -s bad.txt ] || fail "$bank: something was printed: $(head -n3 bad.txt)"
  [ "$(sha256sum "$bank" 2>/dev/null || echo folder)" = "$before" ] || fail "$bank was changed"
}
check_refused cut-header.cnn "ending in the header"
check_refused cut-sizes.cnn "ending in network 0's sizes"
check_refused cut-conv.cnn "ending in network 0's convolution weights"
check_refused cut-conv-pairs.cnn "ending in network 0's convolution gradients"
check_refused cut-fc.cnn "ending in network 0's fully connected weights"
check_refused cut-fc-pairs.cnn "ending in network 20's fully connected gradients"
check_refused cut-checksum.cnn "ending in the checksum"
check_refused flipped.cnn "is damaged"
check_refused version.cnn "is a bank file of version 2"
check_refused magic.cnn "is not a bank file"
check_refused empty.cnn "is empty"
check_refused folder.cnn "is a folder"

# Trained on another file: both files and what differs named.
mkdir other other/data
"$tool" records other/data/train.bin 2
cp trained.cnn other/trained.cnn
(cd other && check_refused trained.cnn "trained.cnn was trained on another training file than data/train.bin (size and contents differ)")
# A bank that cannot be written is said before training.
check_refused nowhere/new.cnn "its folder nowhere does not exist"
echo "PASS"

#!/bin/sh
# cmake --install puts both programs in bin/ under a prefix; run from there in an empty
# folder, away from the source and build trees, they make and check a training file, and
# cnn-demo finds its font (through fontconfig) to draw and save its window.
set -eu
cmake=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
cd "$work"
PATH="$work/prefix/bin:/usr/bin:/bin"
export PATH
cnn-data --version | head -n 1 | grep -q '^cnn-data [0-9]'
cnn-demo --version | head -n 1 | grep -q '^cnn-demo [0-9]'
mkdir data
cnn-data synth data/train.bin --records 100 2>/dev/null
cnn-data info data/train.bin >/dev/null
rm data/train.bin  # training on nothing takes no time; the window is drawn all the same
cnn-demo --headless --keys Tab --screenshot window.png >status.txt 2>/dev/null
grep -q '^status: results: ? 0.0 confidence$' status.txt
test -s window.png
echo "installed programs run from $work/prefix/bin"

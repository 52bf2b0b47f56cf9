#!/usr/bin/env bash
# The demo: builds the demo title with the generator and runs the command-line tool on it.
set -euo pipefail
BUILD=${1:-build}
BIN=$BUILD/bin
DEMO=$BUILD/demo
rm -rf "$DEMO"
mkdir -p "$DEMO"
if [ ! -x "$BIN/tarvox-titlegen" ]; then
    echo "demo: the title generator is not built yet" >&2
    exit 1
fi
"$BIN/tarvox-titlegen" demo "$DEMO"
echo "== entries of the demo packs"
"$BIN/tarvox-cli" entries --assets "$DEMO/assets"
echo "== extract two entries of the demo packs"
"$BIN/tarvox-cli" extract --assets "$DEMO/assets" -o "$DEMO/extracted" readme.txt version.txt
cat "$DEMO/extracted/readme.txt" "$DEMO/extracted/version.txt"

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
echo "== convert every actor of the demo title"
# Per actor, the file written or the line that stopped it; the debugger diagnostics and the
# exporter's version lines go to a log of their own.
status=0
"$BIN/tarvox-cli" convert --assets "$DEMO/assets" --all -o "$DEMO/fbx" --force >"$DEMO/convert.out" 2>"$DEMO/convert.err" || status=$?
if [ "$status" -gt 1 ]; then
    cat "$DEMO/convert.err" >&2
    exit "$status"
fi
if ! grep -qE '^[0-9]+ converted, [0-9]+ failed(, [0-9]+ textures missing)?$' "$DEMO/convert.out"; then
    # The title itself did not load: its log line says why.
    grep -vE ' -> [0-9A-F]+$' "$DEMO/convert.err" >&2
    exit 1
fi
# The actors convert side by side; their lines are shown in actor order.
grep -hE '^converted ' "$DEMO/convert.out" | sort || true
grep -hE '^(failed |    [0-9]+  )' "$DEMO/convert.err" || true
# Textures that could not be had, or went under another name, are logged per actor.
grep -hE '^Texture |holds another picture' "$DEMO/convert.err" || true
tail -n 1 "$DEMO/convert.out"
# An actor that several skeletons fit is converted on its own with the first candidate; when that
# fails too, the lines that say why are shown without the diagnostics.
grep -hE '^failed .*: several skeletons fit' "$DEMO/convert.err" | sed -E 's/^failed (.*): several skeletons fit.*/\1/' |
    while IFS= read -r actor; do
        echo "== $actor with --rig 0"
        if ! "$BIN/tarvox-cli" convert --assets "$DEMO/assets" "$actor" -o "$DEMO/fbx/rig0_$(echo "${actor%.*}" | sed 's/.*[\\/]//').fbx" \
            --rig 0 --force >"$DEMO/rig0.out" 2>"$DEMO/rig0.err"; then
            grep -vE -e ' -> [0-9A-F]+$' -e '^[0-9]+ - [0-9]+$' -e '^(Initializing game data|Loaded) ' "$DEMO/rig0.err" || true
        fi
        grep -v -e '^FBX file format version' -e '^$' "$DEMO/rig0.out" || true
    done
echo "== the textures written beside the models (one folder for every model)"
if [ -d "$DEMO/fbx/textures" ]; then
    (cd "$DEMO/fbx/textures" && ls -1)
else
    echo "(none)"
fi
echo "== titles discovery finds under the demo's user data folder"
# The user data folder must be given as an absolute path.
DATA_HOME="XDG_DATA_HOME=$(cd "$DEMO" && pwd)/userdata"
env "$DATA_HOME" "$BIN/tarvox-cli" titles 2>/dev/null
echo "== the demo title installed in a Wine prefix, found there"
"$BIN/tarvox-titlegen" demo-prefix "$DEMO/home/.wine"
env HOME="$(cd "$DEMO" && pwd)/home" XDG_DATA_HOME="$(cd "$DEMO" && pwd)/home/.local/share" WINEPREFIX= \
    TARVOX_DATA_DIRS= "$BIN/tarvox-cli" titles 2>&1
echo "== actors of the demo title (the title load logs on stderr)"
env "$DATA_HOME" "$BIN/tarvox-cli" actors --title Corvane 2>&1
echo "== actors matching *hero*"
env "$DATA_HOME" "$BIN/tarvox-cli" actors --title Corvane hero 2>/dev/null
echo "== a title whose digest names an install without packs"
env "$DATA_HOME" "$BIN/tarvox-cli" actors --title "Skarn Test" 2>&1 || true
echo "== the rig catalog of the demo title (first lines; all of it in $DEMO/rigs.json)"
"$BIN/tarvox-cli" rigs --assets "$DEMO/assets" > "$DEMO/rigs.json" 2>/dev/null
head -n 24 "$DEMO/rigs.json"

#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what `./tarvox format` would make of it.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r f; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "not formatted: $f (run ./tarvox format)" >&2
        bad=1
    fi
done < <(git ls-files -- '*.cpp' '*.h')
exit $bad

#!/usr/bin/env bash
# Fails on an #include that breaks the layering of src/ (the table in the README's Layout): each
# folder may include only the folders listed for it, and only app/ui/ and preview/ include Qt.
# fuzz/ may include anything; tests/, bench/ and tools/ are not checked.
#   tools/check_layers.sh [ROOT]   checks ROOT/src (default: the files git tracks in this tree)
set -euo pipefail
if [ $# -gt 0 ]; then
    cd "$1"
    list_sources() { find src -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sort; }
else
    cd "$(dirname "$0")/.."
    list_sources() { git ls-files -- 'src/*.cpp' 'src/*.h' 'src/*.hpp'; }
fi

# The project folders each folder of src/ may include, besides itself.
declare -A MAY_INCLUDE=(
    [platform]=""
    [foundation]="platform"
    [gamedata]="foundation platform"
    [descriptors]="foundation platform gamedata"
    [formats]="foundation platform gamedata descriptors"
    [textures]="foundation platform"
    [scene]="foundation platform gamedata descriptors formats textures"
    [fbx]="foundation"
    [fbx_export]="foundation platform gamedata descriptors formats textures scene fbx"
    [gltf]="foundation platform gamedata descriptors formats textures scene"
    [preview]="foundation platform gamedata descriptors formats textures scene app"
    [app]="foundation platform gamedata descriptors formats textures scene fbx_export gltf"
    [app/ui]="foundation platform gamedata descriptors formats textures scene fbx_export gltf app preview"
    [cli]="foundation platform gamedata descriptors formats textures scene fbx_export gltf app"
)
# The folders whose files may include Qt.
QT_FOLDERS=" app/ui preview "

# The layer a path of src/ (or an include's target) belongs to: app/ui apart from app.
layer_of() {
    case "$1" in
        app/ui/*) echo "app/ui" ;;
        */*) echo "${1%%/*}" ;;
        *) echo "" ;;
    esac
}

bad=0
fail() {
    echo "layering: $1" >&2
    bad=1
}

while IFS= read -r file; do
    rel=${file#src/}
    layer=$(layer_of "$rel")
    if [ -z "${MAY_INCLUDE[$layer]+set}" ]; then
        fail "src/$layer/ has no layering rule: add it to tools/check_layers.sh and the README's Layout ($file)"
        continue
    fi
    allowed=" $layer ${MAY_INCLUDE[$layer]} "
    while IFS= read -r line; do
        number=${line%%:*}
        text=${line#*:}
        if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            target=$(layer_of "${BASH_REMATCH[1]}")
            # A name without a folder is a generated header of the build (version, dialog forms).
            [ -z "$target" ] && continue
            [ -n "${MAY_INCLUDE[$target]+set}" ] || continue  # not a folder of src/
            [[ $allowed == *" $target "* ]] ||
                fail "$file:$number: src/$layer/ may not include $target/ (${BASH_REMATCH[1]})"
        elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z0-9_/]*)(\.h)?\> ]]; then
            [[ $QT_FOLDERS == *" $layer "* ]] ||
                fail "$file:$number: only app/ui/ and preview/ include Qt (<${BASH_REMATCH[1]}>)"
        fi
    done < <(grep -n '#[[:space:]]*include' "$file" || true)
done < <(list_sources)

exit $bad

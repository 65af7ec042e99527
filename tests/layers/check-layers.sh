#!/bin/sh
# Keeps the layers and the file sizes honest: a folder of src/ includes only
# the folders below it, the document layer includes no Qt header, and no
# source file grows past 700 lines. Prints every breach and fails on any.
# Usage: check-layers.sh SOURCE_DIR
root=${1:-.}
status=0

# folder: the folders it may include from (besides itself)
allowed() {
    case $1 in
    document) echo "" ;;
    text) echo "document" ;;
    settings) echo "document text" ;;
    widgets) echo "document text settings" ;;
    shell) echo "document text settings widgets" ;;
    dialogs) echo "document text settings widgets shell" ;;
    readbook) echo "document text settings widgets shell dialogs" ;;
    webview) echo "document text settings widgets shell dialogs readbook" ;;
    convert | library) echo "document text" ;;
    cli) echo "document text convert library settings" ;; # settings: the Qt Core reading store alone
    reader) echo "document text settings widgets shell dialogs readbook webview convert library" ;;
    *) echo "?" ;;
    esac
}

for dir in "$root"/src/*/; do
    layer=$(basename "$dir")
    may=$(allowed "$layer")
    if [ "$may" = "?" ]; then
        echo "src/$layer: a folder the layer check does not know; give it its place in check-layers.sh"
        status=1
        continue
    fi
    # Every "folder/..." include names the folder it reaches into.
    breaches=$(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$dir" --include='*.h' --include='*.cpp' |
        awk -v layer="$layer" -v may=" $may " '{
            n = split($0, part, ":"); target = part[n]; sub(/.*"/, "", target); sub(/\/$/, "", target)
            if (target != layer && index(may, " " target " ") == 0)
                print part[1] ":" part[2] ": src/" layer " includes from src/" target ", a layer above it"
        }')
    if [ -n "$breaches" ]; then
        echo "$breaches"
        status=1
    fi
done

if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$root/src/document" --include='*.h' --include='*.cpp'; then
    echo "src/document includes a Qt header (above: where)"
    status=1
fi

for file in $(find "$root/src" "$root/tests" \( -name '*.cpp' -o -name '*.h' \) -type f); do
    lines=$(wc -l < "$file")
    if [ "$lines" -gt 700 ]; then
        echo "${file#"$root"/}: $lines lines, more than 700; split it by concern"
        status=1
    fi
done

exit $status

#!/usr/bin/env bash
# Runs the thumbnailer the way a file manager does: reads the Exec line of
# quirebox.thumbnailer, substitutes %i, %o and %s, runs it with qbxtool on the
# PATH, and checks that the PNG lands in the thumbnail cache under the name
# file managers give it (the MD5 of the document's URI).
set -euo pipefail
thumbnailer=${1:?usage: check-thumbnailer.sh THUMBNAILER QBXTOOL SAMPLE}
qbxtool=$(realpath "${2:?}")
sample=$(realpath "${3:?}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CACHE_HOME=
mkdir -p "$HOME/Books" "$work/bin"
ln -s "$qbxtool" "$work/bin/qbxtool"
doc="$HOME/Books/my book.qbx"
cp "$sample" "$doc"

grep -qx 'MimeType=application/x-quirebox;' "$thumbnailer" || { echo "no MimeType line for application/x-quirebox"; exit 1; }
tryexec=$(sed -n 's/^TryExec=//p' "$thumbnailer")
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
PATH=$work/bin:$PATH command -v "$tryexec" > /dev/null || { echo "TryExec $tryexec is not found"; exit 1; }

uri="file://${doc// /%20}"
name=$(printf '%s' "$uri" | md5sum | cut -d' ' -f1).png
status=0
for size_dir in normal:128 large:256 x-large:512; do
  dir=$HOME/.cache/thumbnails/${size_dir%%:*} size=${size_dir#*:}
  mkdir -p "$dir"
  out=$dir/$name
  # The words of the Exec line, each field code replaced by one whole argument.
  read -r -a words <<< "$exec_line"
  args=()
  for w in "${words[@]}"; do
    case $w in
    %i) args+=("$doc") ;;
    %u) args+=("$uri") ;;
    %o) args+=("$out") ;;
    %s) args+=("$size") ;;
    *) args+=("$w") ;;
    esac
  done
  PATH=$work/bin:$PATH "${args[@]}" 2> "$work/err" || { echo "$exec_line failed for $size:"; cat "$work/err"; status=1; continue; }
  [ -s "$out" ] || { echo "no thumbnail at $out"; status=1; continue; }
  [ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "$out is no PNG"; status=1; }
  # The height is SIZE: bytes 20..23 of the IHDR chunk, big-endian.
  height=$((16#$(od -An -tx1 -j20 -N4 "$out" | tr -d ' \n')))
  [ "$height" -eq "$size" ] || { echo "$out is $height pixels high, not $size"; status=1; }
  # A long URI is stored compressed; the tool's own test reads it back.
  grep -aq "Thumb::URI" "$out" || { echo "$out does not name its document"; status=1; }
  [ "$(ls -A "$dir")" = "$name" ] || { echo "stray files in $dir: $(ls -A "$dir")"; status=1; }
done
[ $status -eq 0 ] && echo "thumbnailer: ok"
exit $status

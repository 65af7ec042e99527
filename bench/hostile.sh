#!/usr/bin/env bash
# Peak memory and disk of qbxtool on the hostile documents: each is a few
# kilobytes built to cost gigabytes if its structure were believed.
#   bench/hostile.sh [BUILD]     (BUILD defaults to build/)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tool=$build/src/cli/qbxtool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/hostile_documents" "$work/docs" > /dev/null

# Runs qbxtool ARGS, printing its exit status, peak memory and what it wrote to $work/out.
measure() {
  local label=$1; shift
  rm -rf "$work/out"; mkdir -p "$work/out"
  /usr/bin/time -f "%M" -o "$work/rss" timeout 300 "$tool" "$@" > "$work/out/stdout" 2> "$work/stderr"
  local rc=$?
  printf '%-44s exit %-3s peak %6d MB  wrote %6d MB  %s\n' "$label" "$rc" $(( $(tail -1 "$work/rss") / 1024 )) \
    $(( $(du -sk "$work/out" | cut -f1) / 1024 )) "$(head -c 100 "$work/stderr" | tr '\n' ' ')"
}

d=$work/docs
measure "tree, 80-byte ELF header" tree "$d/elf-header.qbx"
measure "extract of a 60-times shared block" extract "$d/shared-attachments.qbx" 0 1 "$work/out/f1"
for format in html epub txt; do
  target=$work/out/book.$format; [ $format = html ] && target=$work/out/site
  fmt=(--format $format)
  measure "convert $format, 60 entries share one block" convert "${fmt[@]}" "$d/shared-attachments.qbx" "$target"
  measure "convert $format, 50 nodes share one body" convert "${fmt[@]}" "$d/shared-bodies.qbx" "$target"
  measure "convert $format, honest 1 GiB body" convert "${fmt[@]}" "$d/huge-body.qbx" "$target"
done
measure "convert pdf, a 4 MiB word" convert --format pdf "$d/long-word.qbx" "$work/out/word.pdf"
measure "extract, 2 MB declaring 1 GiB" extract "$d/lying-length.qbx" 0 0 "$work/out/liar"
measure "text, 2 MB declaring 1 GiB" text "$d/lying-length.qbx" 0
measure "text, honest 1 GiB body" text "$d/huge-body.qbx" 0
measure "body, honest 1 GiB body (streams)" body "$d/huge-body.qbx" 0
measure "rescue tree, 50 MB of one repeated record" --rescue tree "$d/repeated-records.qbx"
measure "rescue text, 2 MB declaring 1 GiB, cut" --rescue text "$d/lying-length-cut.qbx" 0
measure "rescue tree, 50 nodes share one body" --rescue tree "$d/shared-bodies.qbx"
measure "rescue extract, 60 entries share one block" --rescue extract "$d/shared-attachments.qbx" 0 1 "$work/out/f1"
measure "rescue tree, honest 1 GiB body" --rescue tree "$d/huge-body.qbx"
measure "rescue convert txt, honest 1 GiB body" --rescue convert "$d/huge-body.qbx" "$work/out/book.txt"

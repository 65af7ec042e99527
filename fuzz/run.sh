#!/usr/bin/env bash
# Builds a libFuzzer target with clang (ASan + UBSan) and runs it for SECONDS
# from its seed corpus.
#   fuzz/run.sh fuzz_document 60     documents made by the test-document writer
#   fuzz/run.sh fuzz_rtf 60          the RTF files in fuzz/seeds/fuzz_rtf, with the
#                                    reader's control words as a dictionary
#   fuzz/run.sh fuzz_convert 60      documents converted to EPUB and HTML
#   fuzz/run.sh fuzz_wmf 60          small metafiles made by make_seeds
#   fuzz/run.sh fuzz_ini 60          the ini files in fuzz/seeds/fuzz_ini
set -euo pipefail
target=${1:?usage: fuzz/run.sh TARGET SECONDS}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
out=$root/fuzz/out
mkdir -p "$out"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQBX_FUZZ=ON > /dev/null
cmake --build "$build" --target "$target" make_seeds

corpus=$out/corpus-$target
mkdir -p "$corpus"
options=(-max_len=65536)
case "$target" in
  fuzz_document | fuzz_convert) "$build/fuzz/make_seeds" "$corpus" documents ;;
  fuzz_wmf) "$build/fuzz/make_seeds" "$corpus" metafiles ;;
  *) cp "$root/fuzz/seeds/$target/"* "$corpus/" ;;
esac
# RTF grows slowly byte by byte: whole control words, and room for tables.
if [ "$target" = fuzz_rtf ]; then options=(-max_len=262144 -dict="$root/fuzz/rtf.dict"); fi
cd "$out"
export QT_QPA_PLATFORM=offscreen
# Qt keeps caches for the whole process; only real leaks in our code matter here.
export ASAN_OPTIONS=detect_leaks=0
"$build/fuzz/$target" -max_total_time="$seconds" "${options[@]}" -rss_limit_mb=4096 -timeout=30 \
  -print_final_stats=1 "$corpus" 2>&1 | grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' || exit "${PIPESTATUS[0]}"

#!/usr/bin/env bash
# The manual pages render without a warning, and qbxtool's page documents, as
# an entry of its own, every command and option `qbxtool --help` names; every
# option the page documents is one qbxtool knows.
set -euo pipefail
build=${1:?usage: check-man-pages.sh BUILD_DIR}
qbxtool=$build/src/cli/qbxtool
status=0

for page in "$build/man/QbxRead.1" "$build/man/qbxtool.1"; do
  [ -s "$page" ] || { echo "missing or empty: $page"; exit 1; }
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$(basename "$page") renders with warnings:"
    echo "$warnings"
    status=1
  fi
done

# Wide, so no entry is broken or hyphenated; an entry is a line indented as
# the section's items are, starting with the command or option.
text=$(MANWIDTH=400 man -l "$build/man/qbxtool.1" 2>/dev/null | sed -n '/^COMMANDS/,/^EXIT STATUS/p')
entries=$(sed -n 's/^       \([a-z-][^ ]*\( [a-z][a-z]*\)\?\).*/\1/p' <<< "$text")
help=$("$qbxtool" --help)

# Commands: the usage's item lines, words up to the first argument name.
commands=$(sed -n 's/^  \([a-z][a-z]*\( [a-z][a-z]*\)\?\) .*/\1/p' <<< "$help")
[ -n "$commands" ] || { echo "no commands found in qbxtool --help"; exit 1; }
while IFS= read -r c; do
  grep -qx -- "$c" <<< "$entries" || {
    echo "qbxtool(1) has no entry for the command \"$c\""
    status=1
  }
done <<< "$commands"

options=$(grep -o -- '--[a-z][a-z-]*' <<< "$help" | sort -u)
while IFS= read -r o; do
  grep -q -- "^       $o\( \|$\)" <<< "$text" || { echo "qbxtool(1) has no entry for the option $o"; status=1; }
done <<< "$options"

# The other way: an option the page documents that qbxtool rejects is stale.
documented=$(sed -n 's/^       \(--[a-z][a-z-]*\).*/\1/p' <<< "$text" | sort -u)
while IFS= read -r o; do
  said=$("$qbxtool" "$o" x y z 2>&1 || true)
  if grep -q "unknown option" <<< "$said"; then
    echo "qbxtool(1) documents $o, which qbxtool does not know"
    status=1
  fi
done <<< "$documented"

[ $status -eq 0 ] && echo "manual pages: ok ($(wc -w <<< "$options") options, $(wc -l <<< "$commands") commands)"
exit $status

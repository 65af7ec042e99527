#!/usr/bin/env bash
# Drives qbxtool's bash completion as bash does on Tab: sets COMP_WORDS,
# COMP_CWORD, COMP_LINE and COMP_POINT, calls the completion function and
# compares COMPREPLY with a table, once with bash-completion's helpers loaded
# (when installed) and once without them.
set -euo pipefail
script=${1:?usage: check-completion.sh COMPLETION_SCRIPT [QBXTOOL]}
script=$(realpath "$script")
qbxtool=${2:+$(realpath "$2")}
helpers=/usr/share/bash-completion/bash_completion

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir sub "with space"
touch a.qbx b.QBX notes.txt lib.sqlite sub/c.qbx "with space/d.qbx"

# The line typed so far (its last word is the one completed; a trailing space
# starts an empty word) | the completions expected, separated by commas.
cases='
qbxtool |attachments,body,bookmarks,convert,export,extract,info,library,search,text,thumbnail,tree
qbxtool t|text,thumbnail,tree
qbxtool --json t|text,thumbnail,tree
qbxtool --encoding |auto,big5,gb18030,shift_jis,utf-8
qbxtool --encoding b|big5
qbxtool --script t|traditional
qbxtool --offset |auto
qbxtool --password |
qbxtool --password tree |attachments,body,bookmarks,convert,export,extract,info,library,search,text,thumbnail,tree
qbxtool tree |a.qbx,b.QBX,sub,with space
qbxtool tree s|sub
qbxtool tree sub/|sub/c.qbx
qbxtool tree with|with space
qbxtool --password secret tree |a.qbx,b.QBX,sub,with space
qbxtool tree a.qbx |
qbxtool body a.qbx |
qbxtool search a.qbx |full,keyword,local,title
qbxtool --node 3 search a.qbx k|keyword
qbxtool search a.qbx full |
qbxtool search a.qbx --n|--node,--node-password
qbxtool extract a.qbx 3 0 |a.qbx,b.QBX,lib.sqlite,notes.txt,sub,with space
qbxtool export a.qbx 3 |sub,with space
qbxtool convert a.qbx |a.qbx,b.QBX,lib.sqlite,notes.txt,sub,with space
qbxtool convert a.qbx out.epub --f|--force,--format
qbxtool convert --format |epub,html,pdf,txt
qbxtool convert --format e|epub
qbxtool convert --in|--include-recycle-bin
qbxtool tree --f|
qbxtool --|--encoding,--force,--format,--help,--include-recycle-bin,--index,--json,--limit,--no-refresh,--node,--node-password,--offset,--password,--rescue,--script,--title
qbxtool --rescue t|text,thumbnail,tree
qbxtool library |index,search
qbxtool library index |sub,with space
qbxtool library index sub |sub,with space
qbxtool library search --|--help,--index,--json,--limit,--no-refresh
qbxtool library index --|--help,--index,--json
qbxtool library search --index |lib.sqlite,sub,with space
qbxtool library search moon |
qbxtool thumbnail |a.qbx,b.QBX,sub,with space
qbxtool thumbnail a.qbx |sub,with space
qbxtool thumbnail a.qbx out.png |1024,128,256,512
qbxtool thumbnail a.qbx out.png 1|1024,128
'

run_cases() {  # $1: "helpers" or "plain"
  bash --norc --noprofile -s -- "$1" "$helpers" "$script" "$cases" <<'DRIVER'
mode=$1 helpers=$2 script=$3 cases=$4
if [ "$mode" = helpers ]; then . "$helpers"; fi
. "$script"
failures=0
while IFS= read -r row; do
  [ -z "$row" ] && continue
  line=${row%%|*} expected=${row#*|}
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _qbxtool qbxtool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort -f | paste -sd,)
  want=$(tr , '\n' <<< "$expected" | sed '/^$/d' | LC_ALL=C sort -f | paste -sd,)
  if [ "$got" != "$want" ]; then
    echo "[$mode] \"$line\": got \"$got\", expected \"$want\""
    failures=$((failures + 1))
  fi
done <<< "$cases"
exit $((failures > 0))
DRIVER
}

# Every option qbxtool's usage names is offered before the command.
if [ -n "$qbxtool" ]; then
  all=$(grep '^qbxtool --|' <<< "$cases")
  usage=$("$qbxtool" --help)
  for o in $(grep -o -- '--[a-z][a-z-]*' <<< "$usage" | sort -u); do
    [[ ,${all#*|}, == *,$o,* ]] || { echo "the table's \"qbxtool --\" row lacks $o, which qbxtool --help names"; exit 1; }
  done
fi

status=0
if [ -r "$helpers" ]; then
  run_cases helpers || status=1
else
  echo "bash-completion is not installed: only the plain run"
fi
run_cases plain || status=1
[ $status -eq 0 ] && echo "completion: ok"
exit $status

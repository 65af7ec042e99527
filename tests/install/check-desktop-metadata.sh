#!/usr/bin/env bash
# The desktop entry and the software centre's metadata validate, name the same
# program and the same document type as the MIME package, and validate again
# as installed. Skips (status 77) when a validator is missing.
set -euo pipefail
source_dir=${1:?usage: check-desktop-metadata.sh SOURCE_DIR}
id=io.github.quirebox.Reader
desktop=$source_dir/data/$id.desktop
metainfo=$source_dir/data/$id.metainfo.xml
mime=$source_dir/data/quirebox-mime.xml

for tool in appstreamcli desktop-file-validate; do
  command -v $tool > /dev/null || {
    echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  }
done

status=0
# desktop-file-validate prints hints with a zero status: any output fails.
out=$(desktop-file-validate "$desktop" 2>&1) || status=1
[ -z "$out" ] || { echo "$out"; status=1; }
# --no-net: the screenshots' addresses are not fetched.
out=$(appstreamcli validate --strict --no-net "$metainfo" 2>&1) || { echo "$out"; status=1; }

grep -q "<id>$id</id>" "$metainfo" || { echo "the metainfo's id is not $id"; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  { echo "the metainfo launches no $id.desktop"; status=1; }
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime")
grep -qx "MimeType=$type;" "$desktop" || { echo "the desktop entry does not open $type"; status=1; }
grep -q "<mediatype>$type</mediatype>" "$metainfo" || { echo "the metainfo does not provide $type"; status=1; }
for lang in zh_CN zh_TW; do
  grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || { echo "no $lang summary"; status=1; }
  grep -q "<p xml:lang=\"$lang\">" "$metainfo" || { echo "no $lang description"; status=1; }
done

# In their installed places the entry and the metadata find each other.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
mkdir -p "$prefix/usr/share/applications" "$prefix/usr/share/metainfo"
cp "$desktop" "$prefix/usr/share/applications/"
cp "$metainfo" "$prefix/usr/share/metainfo/"
out=$(appstreamcli validate-tree --strict --no-net "$prefix" 2>&1) || { echo "$out"; status=1; }

[ $status -eq 0 ] && echo "desktop entry and metadata: ok"
exit $status

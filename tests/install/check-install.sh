#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that every file is in
# its freedesktop place and that the installed program runs.
set -euo pipefail
build=${1:?usage: check-install.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
desktop=share/applications/io.github.quirebox.Reader.desktop
for f in bin/QbxRead bin/qbxtool share/doc/quirebox/quirebox-manual.html share/doc/quirebox/quirebox-manual.zh-TW.html $desktop \
         share/metainfo/io.github.quirebox.Reader.metainfo.xml share/man/man1/QbxRead.1 share/man/man1/qbxtool.1 \
         share/bash-completion/completions/qbxtool share/thumbnailers/quirebox.thumbnailer \
         share/mime/packages/quirebox.xml share/icons/hicolor/scalable/apps/quirebox.svg \
         share/icons/hicolor/scalable/mimetypes/application-x-quirebox.svg; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
grep -q '^MimeType=application/x-quirebox;' "$prefix/$desktop"
# man finds the installed pages by name.
MANPATH=$prefix/share/man man -w qbxtool | grep -qx "$prefix/share/man/man1/qbxtool.1"
# The manual's traditional edition: Taiwan's terms, no simplified title left.
grep -q '<html lang="zh-TW">' "$prefix/share/doc/quirebox/quirebox-manual.zh-TW.html"
grep -q 'Quirebox 閱讀器 使用說明' "$prefix/share/doc/quirebox/quirebox-manual.zh-TW.html"
if grep -q '阅读器' "$prefix/share/doc/quirebox/quirebox-manual.zh-TW.html"; then echo "simplified text in the traditional manual"; exit 1; fi
grep -q 'pattern="\*.qbx"' "$prefix/share/mime/packages/quirebox.xml"
"$prefix/bin/qbxtool" --json info "$build/examples/sample.qbx" | grep -q '"nodes":17'
echo "installed files: ok"

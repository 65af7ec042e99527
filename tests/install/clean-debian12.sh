#!/usr/bin/env bash
# Installs the built package into a fresh Debian 12 root made by debootstrap,
# with apt resolving its dependencies, and runs it there as an ordinary user:
# qbxtool's help and info on the sample, a thumbnail, and the reader under Xvfb
# until its window shows the document. Needs root and the network (the Debian
# mirror); takes a few minutes and about 1.5 GB in /var/tmp. Not part of
# `make test`: run it by hand after `make package`.
# Usage: clean-debian12.sh [PACKAGE.deb] [SAMPLE.qbx]
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=${1:-$(ls build/package/quirebox_*.deb 2>/dev/null | head -1)}
sample=${2:-build/examples/sample.qbx}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ -f "$deb" ] || { echo "no package: run make package first" >&2; exit 1; }
[ -f "$sample" ] || { echo "no sample document: run make build first" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "debootstrap and chroot need root" >&2; exit 1; }
command -v debootstrap > /dev/null || apt-get install -y -q --no-install-recommends debootstrap > /dev/null

root=$(mktemp -d /var/tmp/quirebox-debian12.XXXXXX)
# The root's /proc, /sys and /dev are the host's: unmount them before removing
# the root, and never let rm cross into a mounted file system.
cleanup() {
  for m in dev/pts dev sys proc; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
  rm -rf --one-file-system "$root" "$root.log"
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
as_reader() { in_root runuser -u reader -- env HOME=/home/reader XDG_RUNTIME_DIR=/home/reader/run "$@"; }
step() { echo "== $*"; }

step "debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
rm -f "$root.log"
cat > "$root/etc/apt/sources.list" << EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

step "apt installs $(basename "$deb") and what it depends on"
cp "$deb" "$sample" "$root/tmp/"
in_root apt-get update -q > /dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" \
  | grep -E '^(Setting up quirebox|[0-9]+ upgraded)'
in_root dpkg -s quirebox | grep -E '^(Status|Version):'
for f in /usr/bin/QbxRead /usr/bin/qbxtool /usr/share/man/man1/qbxtool.1.gz /usr/share/thumbnailers/quirebox.thumbnailer \
         /usr/share/applications/io.github.quirebox.Reader.desktop /usr/share/metainfo/io.github.quirebox.Reader.metainfo.xml \
         /usr/share/bash-completion/completions/qbxtool /usr/share/mime/packages/quirebox.xml; do
  [ -e "$root$f" ] || { echo "missing: $f" >&2; exit 1; }
done
# shared-mime-info's trigger ran only if the package pulled it in; the type is
# known once it is installed.
in_root useradd -m reader
cp "$root/tmp/$(basename "$sample")" "$root/home/reader/sample.qbx"
mkdir -p "$root/home/reader/run" && chmod 700 "$root/home/reader/run"
in_root chown -R reader: /home/reader

step "qbxtool --help and info on the sample"
as_reader qbxtool --help | sed -n 1,3p
as_reader qbxtool info /home/reader/sample.qbx

step "qbxtool thumbnail, as a file manager runs it"
as_reader qbxtool thumbnail /home/reader/sample.qbx /home/reader/thumb.png 256
head -c 8 "$root/home/reader/thumb.png" | od -An -c | grep -q 'P   N   G' || { echo "no PNG thumbnail" >&2; exit 1; }

step "the reader under Xvfb (the test tools come after the package, apart from it)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth xdotool > /dev/null
as_reader sh -c '
  Xvfb :57 -screen 0 1280x800x24 -nolisten tcp > /home/reader/xvfb.log 2>&1 & xvfb=$!
  export DISPLAY=:57
  for i in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
  QbxRead /home/reader/sample.qbx > /home/reader/reader.log 2>&1 & app=$!
  window=""
  for i in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid $app --name "sample\.qbx" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 $app 2> /dev/null || break
    sleep 0.1
  done
  sleep 3
  alive=no; kill -0 $app 2> /dev/null && alive=yes
  [ -n "$window" ] && echo "window $window: \"$(xdotool getwindowname $window)\", still running after 3 s: $alive"
  kill $app 2> /dev/null; wait $app 2> /dev/null
  kill $xvfb; wait $xvfb 2> /dev/null
  [ -n "$window" ] && [ $alive = yes ] || { echo "the reader showed no window with the document:"; cat /home/reader/reader.log; exit 1; }
'
echo "clean Debian 12 install: ok"

#!/usr/bin/env bash
# Installs the built package into a fresh Debian 12 root made by debootstrap,
# with apt resolving its dependencies, and runs it there as an ordinary user:
# qbxtool's help and info on the sample, a thumbnail, and the reader under Xvfb
# until its window shows the document. Needs root and the network (the Debian
# mirror); takes a few minutes and about 1.2 GB in /var/tmp. Not part of
# `make test`: run it by hand after `make package`.
# Usage: clean-debian12.sh [PACKAGE.deb] [SAMPLE.qbx]
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=${1:-$(ls build/package/quirebox_*.deb 2>/dev/null | head -1)}
sample=${2:-$(ls build/examples/sample.qbx obj-*/examples/sample.qbx 2>/dev/null | head -1)}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ -f "$deb" ] || { echo "no package: run make package first" >&2; exit 1; }
[ -f "$sample" ] || { echo "no sample document: run make build or make package first" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "debootstrap and chroot need root" >&2; exit 1; }
command -v debootstrap > /dev/null || apt-get install -y -q --no-install-recommends debootstrap > /dev/null

root=$(mktemp -d /var/tmp/quirebox-debian12.XXXXXX)
chmod 755 "$root"  # the root's /, entered by apt's and our ordinary users
# The root's /proc, /sys and /dev are the host's (its /dev/shm its own):
# unmount them before removing the root, and never let rm cross into a mount.
cleanup() {
  for m in dev/shm dev/pts dev sys proc; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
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
# WebEngine shares memory through /dev/shm, writable by all as on any system.
mount -t tmpfs -o mode=1777,size=256m shm "$root/dev/shm"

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
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth xdotool x11-utils > /dev/null
as_reader sh -c '
  # Xvfb picks a free display and writes its number when it is ready.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> /home/reader/display > /home/reader/xvfb.log 2>&1 & xvfb=$!
  for i in $(seq 100); do [ -s /home/reader/display ] && break; sleep 0.1; done
  [ -s /home/reader/display ] || { echo "Xvfb did not start:"; cat /home/reader/xvfb.log; exit 1; }
  export DISPLAY=:$(cat /home/reader/display)
  QbxRead /home/reader/sample.qbx > /home/reader/reader.log 2>&1 & app=$!
  # The main window may get a new native window while it sets up: it counts
  # when one named after the document is there, and still there 3 s later.
  shown() { xdotool search --onlyvisible --pid $app --name "sample\.qbx" 2>/dev/null | head -1 || true; }
  window=""
  for i in $(seq 200); do
    window=$(shown)
    [ -n "$window" ] && break
    kill -0 $app 2> /dev/null || break
    sleep 0.1
  done
  sleep 3
  window=$(shown)
  [ -n "$window" ] && echo "window $window: \"$(xdotool getwindowname $window)\", $(xwininfo -id $window | grep -E "Width|Height" | tr -s " \n" " ")"
  kill $app 2> /dev/null; wait $app 2> /dev/null
  kill $xvfb; wait $xvfb 2> /dev/null
  [ -n "$window" ] || { echo "the reader showed no window with the document:"; cat /home/reader/reader.log; exit 1; }
'
echo "clean Debian 12 install: ok ($(du -sh --one-file-system "$root" | cut -f1) in the root)"

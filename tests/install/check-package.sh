#!/usr/bin/env bash
# lintian on the package `make package` left in BUILD_DIR/package: no error and
# no warning. Skipped (77) when no package has been built.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}
changes=$(ls "$build"/package/quirebox_*.changes 2>/dev/null | head -1 || true)
[ -n "$changes" ] || { echo "no package in $build/package (make package): skipped"; exit 77; }
command -v lintian > /dev/null || { echo "lintian is not installed: skipped"; exit 77; }
lintian --fail-on error,warning "$changes"
echo "lintian: $(basename "$changes") and its packages pass"

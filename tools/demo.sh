#!/usr/bin/env bash
# The demo that ./build.sh runs after a release build: the most complete job
# the system can do so far.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
bin="$build/install/bin"
if [ -x "$bin/identity" ]; then
  "$bin/identity"
else
  echo "Morvalen for ARM: engine libraries built in $build"
fi

#!/usr/bin/env bash
# The demo that ./build.sh runs after a release build: the most complete job
# the system can do so far.  A Cortex-M3 program, built with the ARM
# toolchain during the build, runs on the simulated Cortex-M machine (loaded
# through the default memory plug-in) and, for comparison, under qemu; then
# the script engine runs a small script.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
bin="$build/install/bin"

"$bin/identity"
echo
if [ -x "$bin/simulator_bench" ]; then
  echo "== A Cortex-M3 program on the simulated Cortex-M machine"
  "$bin/simulator_bench"
  echo
fi
echo "== The script engine"
"$bin/jsrun" -e 'function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
var s = ""; for (var i = 0; i < 10; i++) s += fib(i) + " "; s + "(" + new Date().getFullYear() + ")"'

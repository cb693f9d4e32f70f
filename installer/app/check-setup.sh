#!/bin/sh
# Checks the installer a build made of its installation tree:
#   check-setup.sh <build tree>
# installs <build tree>/setup/morvalen-setup.bin as a user runs it (under
# its own X display, with --user-mode-install) into a temporary home, then
# checks that the installed folders equal the tree's, that the menu entry
# validates, that the IDE and the command-line programs work from the
# installation (the example solution built there equals the one the tree
# builds), and that the kept uninstaller removes everything.  Pictures of
# the wizard go to <build tree>/screens.  Exit status 0 when every check
# passed, 1 otherwise (each failure is named), 77 when a tool it needs is
# missing.
set -u
build=$(cd "${1:?usage: check-setup.sh BUILD_TREE}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tree="$build/install"
data="$build/setup/morvalen-setup.bin"
for tool in xvfb-run xdotool import desktop-file-validate arm-none-eabi-objcopy python3 diff cmp; do
  command -v "$tool" >/dev/null 2>&1 || { echo "check-setup.sh: $tool is needed" >&2; exit 77; }
done
[ -f "$data" ] && [ -x "$build/setup/Setup" ] ||
  { echo "check-setup.sh: no installer in $build/setup (build the target installer_data)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/morvalen-setup-check.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
state="$work/state"
installed="$state/home/data/morvalen_for_arm_3.7"
desktop="$state/home/data/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop"
mkdir -p "$build/screens" "$work/out"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# One run of the installer under its own display, keys typed once the
# wizard shows; its exit status in $state/status.
drive() {
  program=$1 picture=$2 wait=$3 keys=$4
  xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" \
    sh "$here/tests/drive-installer.sh" "$program" "$state" "$build/screens/release-setup-$picture" "$wait" "$keys" \
    --user-mode-install > "$work/drive-$picture.log" 2>&1
  status=$(cat "$state/status" 2>/dev/null || echo none)
  if [ "$status" = 0 ]; then
    pass "the $picture run ended with status 0"
  else
    fail "the $picture run ended with status $status: $(cat "$work/drive-$picture.log" "$state/installer.log" 2>/dev/null)"
  fi
  [ "$(cat "$state/second" 2>/dev/null)" = 0 ] || fail "a second start during the $picture run did not end with 0"
}

# Install: welcome, accept the agreement, destination, Install.
drive "$data" install "exists:$installed/bin/IConf.xml" "Return alt+a Return Return Return"
[ -d "$installed" ] || { echo "FAILED: nothing was installed in $installed" >&2; exit 1; }

# The installed folders equal the tree's (the installation adds its record
# and the uninstaller; the benchmark programs are not installed).
for folder in "$tree"/*; do
  [ -d "$folder" ] || continue
  folder=${folder##*/}
  [ -n "$(find -H "$tree/$folder" -mindepth 1 -print -quit)" ] || continue
  if diff -r -x uninstall -x IConf.xml -x 'bench_*' -x '*_bench' "$tree/$folder" "$installed/$folder" > "$work/diff.txt" 2>&1; then
    pass "$folder equals the tree's"
  else
    fail "$folder differs from the tree's: $(head -5 "$work/diff.txt")"
  fi
done
cmp -s "$build/setup/Setup" "$installed/bin/uninstall" && pass "the uninstaller is the installer" ||
  fail "bin/uninstall is not the installer program"
desktop-file-validate "$desktop" > "$work/valid.txt" 2>&1 && pass "the menu entry validates" ||
  fail "the menu entry: $(cat "$work/valid.txt")"

bin="$installed/bin"
export HOME="$state/home" XDG_CONFIG_HOME="$state/home/config" XDG_RUNTIME_DIR="$state/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Each program starts from the installation and names its release.
release=$("$tree/bin/zephload" 2>&1 </dev/null | sed -n 's/.* - Release //p' | head -1)
for program in zephload zephbuild libexec/cc zephscript boxtool linkgen defgen pagegen; do
  case $program in libexec/*) at="$installed/$program" ;; *) at="$bin/$program" ;; esac
  if "$at" 2>&1 </dev/null | grep -q -- " - Release $release"; then
    pass "$program starts and names release $release"
  else
    fail "$program does not start from the installation"
  fi
done

# zephbuild (with linkgen and the tool chain through the installation)
# builds the example solution; its program equals the one the tree's own
# zephbuild makes.
for side in tree installed; do
  [ $side = tree ] && from="$tree/bin" || from="$bin"
  cp -r "$tree/samples/hello" "$work/$side"
  if (cd "$work/$side" && "$from/zephbuild" -rootuserdir "$work/user-$side" -config Debug hello.kqp) \
       > "$work/build-$side.log" 2>&1; then
    arm-none-eabi-objcopy -O binary "$work/$side/hello Debug/hello.elf" "$work/out/$side.bin" 2>>"$work/build-$side.log"
  else
    fail "zephbuild from the $side: $(tail -5 "$work/build-$side.log")"
  fi
done
if [ -s "$work/out/installed.bin" ] && cmp -s "$work/out/tree.bin" "$work/out/installed.bin"; then
  pass "the installed zephbuild builds the example as the tree's does"
else
  fail "the example built from the installation differs from the tree's"
fi
# symview reads what was built.
"$bin/symview" -ARMAttributes "$work/installed/hello Debug/hello.elf" > "$work/attributes.txt" 2>&1 &&
  grep -q "Cortex-M3\|7-M" "$work/attributes.txt" && pass "symview reads the program's attributes" ||
  fail "symview: $(head -5 "$work/attributes.txt")"

# A C file using the C library's headers (whose wrapper chains run through
# include/.next) compiles with the installed cc as with the tree's.
cat > "$work/headers.c" <<'EOF'
#include <stdlib.h>
#include <math.h>
#include <stdint.h>
#include <limits.h>
#include <stdatomic.h>
int f(int x) { return abs(x) + (int)sqrt((double)x) + INT_MAX % 7 + (int)UINT8_MAX; }
EOF
for side in tree installed; do
  [ $side = tree ] && from="$tree/libexec" || from="$installed/libexec"
  mkdir -p "$work/cc-$side"
  (cd "$work/cc-$side" && "$from/cc" -c "$work/headers.c") > "$work/cc-$side.log" 2>&1 || true
done
if [ -s "$work/cc-tree/headers.o" ] && [ -s "$work/cc-installed/headers.o" ] &&
   arm-none-eabi-objcopy -O binary -j .text.f "$work/cc-tree/headers.o" "$work/out/cc-tree.bin" &&
   arm-none-eabi-objcopy -O binary -j .text.f "$work/cc-installed/headers.o" "$work/out/cc-installed.bin" &&
   [ -s "$work/out/cc-tree.bin" ] && cmp -s "$work/out/cc-tree.bin" "$work/out/cc-installed.bin"; then
  pass "the installed cc compiles with the C library's headers as the tree's does"
else
  fail "cc from the installation: $(tail -5 "$work/cc-installed.log") / tree: $(tail -3 "$work/cc-tree.log")"
fi

# zephscript's CRC-32 (the BZIP2 form) of "123456789" is crcmod's.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3  # Debian's, with python3-crcmod
expected=$("$python" -c 'import crcmod.predefined; print("%x" % crcmod.predefined.mkCrcFun("crc-32-bzip2")(b"123456789"))')
got=$(cd "$work" && "$bin/zephscript" \
  'var b = []; var t = "123456789"; for (var i = 0; i < t.length; i++) b[i] = t.charCodeAt(i);' \
  'WScript.Echo("crc " + MVSys.crc32(b).toString(16) + "\n");' 2>&1 | sed -n 's/^crc //p')
[ "$got" = "$expected" ] && pass "zephscript computes CRC-32 $got" || fail "zephscript gave CRC-32 '$got', crcmod $expected"

# boxtool packs and lists a file of the installation.
(cd "$installed" && "$bin/boxtool" -c "$work/check.box" bin/tolm.xml) > "$work/box.txt" 2>&1 &&
  "$bin/boxtool" -t "$work/check.box" 2>&1 | grep -q "bin/tolm.xml" && pass "boxtool packs and lists" ||
  fail "boxtool: $(cat "$work/box.txt")"

# The IDE shows its frame from the installed GUI description and ends.
if QT_QPA_PLATFORM=offscreen MORVALEN_QUIT_WHEN_SHOWN=1 \
     timeout 120 "$bin/sarnel" -rootuserdir "$work/user-ide" -disable-launcher > "$work/sarnel.txt" 2>&1; then
  pass "sarnel starts from the installation"
else
  fail "sarnel from the installation: $(tail -5 "$work/sarnel.txt")"
fi

# The kept uninstaller removes everything.
drive "$installed/bin/uninstall" remove "gone:$installed" "Return"
[ -e "$installed" ] && fail "the removal left $installed"
[ -e "$desktop" ] && fail "the removal left the menu entry"
left=$(find "$state/home/data" -name '*tarvik*' 2>/dev/null | head -5)
[ -z "$left" ] || fail "the removal left: $left"
[ $failures = 0 ] && pass "the release tree's installer installs, works and removes"

[ $failures = 0 ] || { echo "check-setup.sh: $failures check(s) failed" >&2; exit 1; }
exit 0

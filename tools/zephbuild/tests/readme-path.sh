#!/bin/sh
# The README's road with the PATH it gives: install/bin first on PATH.
# The shell's cp, rm, chmod and cc are still the system's (the build
# helpers of those names live in libexec), and zephbuild still builds the
# example, its engine finding the helpers itself.
# Usage: readme-path.sh <install tree>
set -u
install=$1
[ -x "$install/bin/zephbuild" ] || { echo "no zephbuild in $install/bin"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/readme path.XXXXXX") || exit 1
# PATH separates its directories by ':', so a directory whose name holds
# one cannot be on it: install/bin goes on PATH through a link to it from
# a fresh directory whose name holds none.
tmp=${TMPDIR:-/tmp}
case $tmp in *:*) tmp=/tmp ;; esac
links=$(mktemp -d "$tmp/readme-path.XXXXXX") || exit 1
trap 'command rm -rf "$work" "$links"' EXIT
ln -s "$install/bin" "$links/bin" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

PATH="$links/bin:$PATH"
export PATH HOME="$work/home"
mkdir -p "$HOME"

for name in cp rm chmod cc; do
  found=$(command -v "$name")
  case $found in
    "$install"/* | "$links"/*) fail "$name on PATH is the installation's ($found)" ;;
    "") fail "$name is not on PATH at all" ;;
    *) pass "$name is $found" ;;
  esac
done

# The README's next step: copy the example.
if cp -r "$install/samples/hello" "$work/hello" 2>"$work/cp.err" && [ -f "$work/hello/hello.kqp" ]; then
  pass "cp -r copies the example"
else
  fail "cp -r: $(cat "$work/cp.err")"
fi
mkdir -p "$work/gone/deeper" && : > "$work/gone/deeper/file"
if rm -rf "$work/gone" 2>"$work/rm.err" && [ ! -e "$work/gone" ]; then
  pass "rm -rf removes a tree"
else
  fail "rm -rf: $(cat "$work/rm.err")"
fi
: > "$work/mode"
if chmod 640 "$work/mode" 2>"$work/chmod.err" && [ "$(stat -c %a "$work/mode")" = 640 ]; then
  pass "chmod 640 sets the mode"
else
  fail "chmod 640: $(cat "$work/chmod.err")"
fi
if cc --version >"$work/cc.out" 2>&1 && ! grep -q "Release" "$work/cc.out"; then
  pass "cc --version is the system compiler's: $(head -1 "$work/cc.out")"
else
  fail "cc --version: $(head -3 "$work/cc.out")"
fi

# zephbuild builds the copy; the helpers it runs come from libexec.
if [ -f "$work/hello/hello.kqp" ]; then
  if (cd "$work/hello" && zephbuild -rootuserdir "$work/user" -config Debug hello.kqp) >"$work/build.log" 2>&1 &&
     [ -s "$work/hello/hello Debug/hello.elf" ]; then
    pass "zephbuild builds the example"
  else
    fail "zephbuild: $(tail -5 "$work/build.log")"
  fi
fi
[ $failures -eq 0 ] || exit 1
echo "all passed"

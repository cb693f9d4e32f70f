#!/usr/bin/env bash
# The demo that ./build.sh runs after a release build: the most complete job
# the system can do so far.  A Cortex-M3 program, built with the ARM
# toolchain during the build, runs on the simulated Cortex-M machine (loaded
# through the default memory plug-in) and, for comparison, under qemu; then
# the script engine runs a small script, zephscript a small job with its
# host objects, zephbuild builds the example solution, zephload serves its
# debug I/O project on the simulator and symview shows what was built.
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
echo
echo "== zephscript: a byte image patched, checked and saved"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$bin/zephscript" -define greeting=Grüße \
  'var bytes = []; var text = "123456789"; for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);' \
  'WScript.Echo(greeting + " from zephscript\n");' \
  'WScript.Echo("CRC-32 of 123456789: 0x" + MVSys.crc32(bytes).toString(16) + "\n");' \
  'BinaryFile.resize(16); BinaryFile.pokeUint32(0, 0xE7FEE7FE); BinaryFile.pokeUint32(12, 0x12345678, false);' \
  'BinaryFile.save("image.bin");' \
  'WScript.Echo("image.bin: " + MVSys.fileSize("image.bin") + " bytes, CRC-32 0x" + BinaryFile.crc32(0, 16).toString(16) + "\n");' \
  'if (MVSys.run("od -An -tx1 image.bin", true) == 0) WScript.Echo("od says:" + MVSys.getRunStdout() + "\n");')
echo
echo "== zephbuild: the example solution built with linkgen and ld"
cp -r "$build/install/samples/hello" "$work/hello"
zephbuild="$(cd "$bin" && pwd)/zephbuild"
(cd "$work/hello" && "$zephbuild" -rootuserdir "$work/user" -config Debug hello.kqp)
elf="$work/hello/hello Debug/hello.elf"
arm-none-eabi-size -A -x "$elf"
if command -v qemu-system-arm >/dev/null; then
  echo "under qemu:"
  status=0
  qemu-system-arm -M mps2-an385 -semihosting -nographic -monitor none -serial none -kernel "$elf" 2>&1 || status=$?
  echo "qemu exit status: $status"
fi
echo
echo "== zephload: the example's debug I/O project, built on the installation's C library and served on the simulator"
(cd "$work/hello" && "$zephbuild" -rootuserdir "$work/user" -config DebugIO -project hello_debugio hello.kqp)
zephload="$(cd "$bin" && pwd)/zephload"
status=0
(cd "$work/hello" && "$zephload" -rootuserdir "$work/user" -quiet -target sim -solution hello.kqp \
  -project hello_debugio -config DebugIO -serve first second) || status=$?
echo "zephload exit status: $status"
echo
echo "== symview: the example program's build attributes and the start of its code as assembler source"
# (head ends the listing early; the program's broken pipe is no failure.)
("$bin/symview" -ARMAttributes "$elf" || true) | head -6
("$bin/symview" -disassemble -ual "$elf" || true) | head -16
echo
echo "== forthrun: the Pellisk Forth interpreter"
"$bin/forthrun" -e ': square dup * ; 12 square . cr'
echo
echo "== staplplay: a STAPL script reading the IDCODEs of a three-device JTAG chain (the software chain)"
cat > "$work/idcodes.stapl" <<'STAPL'
ACTION READ "read the chain" = READ_IDS;
PROCEDURE READ_IDS;
  BOOLEAN ids[96];
  IRSCAN 17, $1C109;
  DRSCAN 96, $000000000000000000000000, CAPTURE ids[];
  PRINT "IDCODEs of the chain: ", ids[];
ENDPROC;
STAPL
"$bin/staplplay" -action READ "$work/idcodes.stapl" || echo "staplplay exit status: $?"
echo
echo "== sarnel: the IDE starts, shows its frame from its GUI description, and (asked to) ends"
status=0
QT_QPA_PLATFORM=offscreen MORVALEN_QUIT_WHEN_SHOWN=1 XDG_RUNTIME_DIR="$work" \
  "$bin/sarnel" -rootuserdir "$work/user" -disable-launcher || status=$?
echo "sarnel exit status: $status"

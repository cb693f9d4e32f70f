#!/usr/bin/env bash
# ./build.sh        install what is missing, build the release tree, run the demo
# ./build.sh test   build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

# Every Debian package the build, the tests and the demo need.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-5compat-dev
  libgtest-dev googletest
  zlib1g-dev libbz2-dev liblzma-dev libiberty-dev
  gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib
  gcc-arm-linux-gnueabihf libc6-dev-armhf-cross
  qemu-system-arm qemu-user gdb-multiarch openocd
  srecord libxml2-utils tidy llvm-14 clang-14 clang-format-14 libclang-14-dev universal-ctags duktape nodejs bzip2 openssl python3 libopencsd-bin
  fonts-dejavu-core gforth xvfb xauth xdotool x11-utils imagemagick
  poppler-utils gdb libc6-dbg xz-utils python3-aiosmtpd python3-crcmod python3-feedparser
  desktop-file-utils shared-mime-info curl
  libusb-dev socat libhunspell-dev hunspell-en-us hunspell git subversion
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=${JOBS:-$(nproc)}   # JOBS=N limits the parallel compiles

configure_and_build() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

mode=${1:-release}
install_missing

case "$mode" in
  release)
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DMORVALEN_TESTS=OFF
    "$top/tools/demo.sh" "$top/build/release"
    cmake --build build/release --target installer_check
    ;;
  test)
    configure_and_build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVALEN_SANITIZE=ON -DMORVALEN_BENCH=OFF
    # (intercept_tls_get_addr=0: GCC 12's sanitizer runtime can take a
    # loaded library's thread-local block for an old C library's, by the
    # block's address alone, and then crash the leak check at exit; the
    # editor tests that load libclang met it.)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export QT_QPA_PLATFORM=offscreen
    # A test that fails is run once more, alone; the run ends by listing
    # every test that needed the second run, so a test that is not
    # deterministic is seen and mended rather than hidden.
    # A tree that has not run its tests yet starts from the times of an
    # earlier run (cmake/TestCosts.txt), so that ctest starts the longest
    # tests first rather than leaving them to the end of the run.
    costs=build/test/Testing/Temporary/CTestCostData.txt
    if [ ! -s "$costs" ]; then
      mkdir -p "$(dirname "$costs")"
      cp cmake/TestCosts.txt "$costs"
    fi
    status=0
    ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600 || status=$?
    total=$(ctest --test-dir build/test -N | sed -n 's/^Total Tests: //p')
    if [ "$status" -ne 0 ]; then
      failed_log=build/test/Testing/Temporary/LastTestsFailed.log
      first=$(sed 's/^[0-9]*://' "$failed_log" 2>/dev/null || true)
      echo "Running the tests that failed once more:"
      status=0
      ctest --test-dir build/test --output-on-failure --timeout 600 --rerun-failed || status=$?
      still=""
      [ "$status" -ne 0 ] && still=$(sed 's/^[0-9]*://' "$failed_log" 2>/dev/null || true)
      echo "Tests that failed once and passed when run again (not deterministic):"
      # One name a line: a parameterised test's name holds blanks.
      while IFS= read -r t; do
        if [ -n "$t" ] && ! grep -qxF -- "$t" <<<"$still"; then echo "  $t"; fi
      done <<<"$first"
      nfailed=$(grep -c . <<<"$still" || true)
      echo "Tests: $((total - nfailed)) passed, $nfailed failed"
      exit "$status"
    fi
    echo "Tests: $total passed, 0 failed"
    ;;
  *)
    echo "usage: ./build.sh [test]" >&2
    exit 2
    ;;
esac

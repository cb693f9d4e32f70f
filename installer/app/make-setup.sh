#!/bin/sh
# Makes the installer of an installation tree:
#   make-setup.sh <boxtool> <installer> <installation tree> <output folder>
# writes <output folder>/Setup (the installer program, kept by the
# installation as its uninstaller) and <output folder>/morvalen-setup.bin:
# a short shell stub that starts Setup on itself, followed by a package
# archive of the tree's product folders at the offset the stub names.
set -eu
boxtool=$1 installer=$2 tree=$3 out=$4
mkdir -p "$out"
out=$(cd "$out" && pwd)
folders=
for f in bin gcc html include lib libexec llvm samples source targets tutorial; do
  [ -d "$tree/$f" ] && folders="$folders $f"
done
[ -n "$folders" ] || { echo "make-setup.sh: no product folders in $tree" >&2; exit 1; }
box="$out/.setup.box.$$"
trap 'rm -f "$box" "$out/.stub.$$"' EXIT
# shellcheck disable=SC2086
level=${SETUP_COMPRESSION:+-compress $SETUP_COMPRESSION}
# boxtool leaves hidden names out of the folders it walks; those of the
# installation tree are the product's own (the merged headers' include/.next
# that the C library's wrappers include), so they are named as well.
hidden=$(cd "$tree" && for f in $folders; do find "$f" -mindepth 1 -name '.*' -prune -print; done | sort)
case $hidden in *" "* | *"	"*) echo "make-setup.sh: a hidden name with a blank in $tree" >&2; exit 1 ;; esac
# shellcheck disable=SC2086
(cd "$tree" && "$boxtool" -c -format 2 $level "$box" $folders $hidden) >/dev/null
offset=512
{
  printf '#!/bin/sh\n'
  printf '# Morvalen for ARM installer: run this file to install.\n'
  printf 'exec "$(dirname "$0")/Setup" --data-file "$0" --data-offset %x "$@"\n' "$offset"
} > "$out/.stub.$$"
size=$(wc -c < "$out/.stub.$$")
[ "$size" -le "$offset" ] || { echo "make-setup.sh: stub too long" >&2; exit 1; }
head -c $((offset - size)) /dev/zero | tr '\0' '\n' >> "$out/.stub.$$"
cat "$out/.stub.$$" "$box" > "$out/morvalen-setup.bin.new"
chmod 755 "$out/morvalen-setup.bin.new"
mv "$out/morvalen-setup.bin.new" "$out/morvalen-setup.bin"
cp "$installer" "$out/Setup.new"
mv "$out/Setup.new" "$out/Setup"

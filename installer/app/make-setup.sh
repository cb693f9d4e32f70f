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
case $boxtool in /*) ;; */*) boxtool=$(pwd)/$boxtool ;; esac
tree=$(cd "$tree" && pwd)
physical=$(cd "$tree" && pwd -P)
# Every folder the tree holds is packed: the installer's components name the
# folders it installs.
folders=
for f in "$tree"/*; do
  [ -d "$f" ] || continue
  f=${f##*/}
  case $f in *[!A-Za-z0-9._-]*) echo "make-setup.sh: folder name '$f' in $tree" >&2; exit 1 ;; esac
  folders="$folders $f"
done
[ -n "$folders" ] || { echo "make-setup.sh: no product folders in $tree" >&2; exit 1; }
box="$out/.setup.box.$$"
links="$out/.setup-links.$$"
trap 'rm -f "$box" "$out/.stub.$$" "$links"; rm -rf "$out/.setup-list.$$"' EXIT
mkdir -p "$out/.setup-list.$$"
# Symbolic links that stay inside the tree are stored as links (the
# installer makes them again with relative targets) and left out of the
# archive.  What a link leading outside the tree leads to is stored once:
# the first link (in name order) to it is followed and stored as the file
# or folder it leads to, the others become links to that one.  Broken links
# are left out (boxtool names them).  The benchmark programs of bin are not
# part of the product.
: > "$links"
excluded="$out/.setup-list.$$/excluded"
: > "$excluded"
outside="$out/.setup-list.$$/outside"
: > "$outside"
for f in $folders; do
  (cd "$tree" && find -H "$f" -type l | LC_ALL=C sort) | while IFS= read -r link; do
    case $link in *"	"* | *" "*) echo "make-setup.sh: a link name with a blank in $tree: $link" >&2; exit 1 ;; esac
    here=$(dirname "$tree/$link")
    text=$(readlink "$tree/$link")
    case $text in
      /*) resolved=$(realpath -m -s "$text") ;;
      *) resolved=$(realpath -m -s "$here/$text") ;;
    esac
    case $resolved in
      "$tree"/*) inside=${resolved#"$tree"/} ;;
      "$physical"/*) inside=${resolved#"$physical"/} ;;
      *)
        target=$(realpath -e "$tree/$link" 2>/dev/null) || continue
        case $target in *"	"*) echo "make-setup.sh: a link target with a tab in $tree: $link" >&2; exit 1 ;; esac
        printf '%s\t%s\n' "$target" "$link" >> "$outside"
        continue
        ;;
    esac
    relative=$(realpath -m -s --relative-to="$here" "$tree/$inside")
    case $relative in *"	"*) echo "make-setup.sh: a link target with a tab in $tree: $link" >&2; exit 1 ;; esac
    printf '%s\t%s\n' "$link" "$relative" >> "$links"
    printf '%s\n' "$link" >> "$excluded"
  done || exit 1
done
# The links to one outside target after its first: links to the first.
awk -F '\t' '{ if ($1 in first) print $2 "\t" first[$1]; else first[$1] = $2 }' "$outside" |
  while IFS='	' read -r link owner; do
    relative=$(realpath -m -s --relative-to="$(dirname "$tree/$link")" "$tree/$owner")
    printf '%s\t%s\n' "$link" "$relative" >> "$links"
    printf '%s\n' "$link" >> "$excluded"
  done
[ -d "$tree/bin" ] && (cd "$tree" && find bin -maxdepth 1 \( -name 'bench_*' -o -name '*_bench' \) ! -type d) >> "$excluded"
exclusions=
while IFS= read -r path; do
  exclusions="$exclusions -exclude $path"
done < "$excluded"
# shellcheck disable=SC2086
level=${SETUP_COMPRESSION:+-compress $SETUP_COMPRESSION}
# boxtool leaves hidden names out of the folders it walks; those of the
# installation tree are the product's own (the merged headers' include/.next
# that the C library's wrappers include), so they are named as well.
hidden=$(cd "$tree" && for f in $folders; do find -H "$f" -mindepth 1 -name '.*' -prune -print; done | sort)
case $hidden in *" "* | *"	"*) echo "make-setup.sh: a hidden name with a blank in $tree" >&2; exit 1 ;; esac
# A hidden link inside the tree is in the link list, not the archive.
hidden=$(printf '%s\n' "$hidden" | grep -vxF -f "$excluded" || true)
# The archive is made in a folder of its own that shows the tree's folders
# beside the link list, so that nothing is written into the tree.
stage="$out/.setup-list.$$/stage"
mkdir -p "$stage"
for f in $folders; do
  ln -s "$tree/$f" "$stage/$f"
done
cp "$links" "$stage/.setup-links"
# shellcheck disable=SC2086
(cd "$stage" && "$boxtool" -c -format 2 $level $exclusions "$box" $folders $hidden .setup-links) >/dev/null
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

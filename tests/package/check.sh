#!/usr/bin/env bash
# Checks a release as the host team gets it (an unpacked archive, or what cmake --install
# wrote): its files, the module stripped, the debug file beside it named with its checksum
# in .gnu_debuglink and holding the symbols, and a DLL's version resource.
#   check.sh DIR VERSION [--dwarf]     (--dwarf: the debug file must hold DWARF too)
# The binutils to use: $OBJDUMP, $OBJCOPY, $NM (default the build machine's).
set -euo pipefail
dir=$1 version=$2 dwarf=${3:-}
objdump=${OBJDUMP:-objdump} objcopy=${OBJCOPY:-objcopy} nm=${NM:-nm}
failures=0
check() { # check WHAT COMMAND...
  local what=$1; shift
  if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

if [ -f "$dir/tessivane.dll" ]; then module=tessivane.dll; else module=libtessivane.so; fi
m=$dir/$module debug=$dir/$module.debug
for f in "$module" "$module.debug" LICENSE CHANGELOG.md docs/integration.md types/tessivane.d.ts; do
  check "$f is there" test -s "$dir/$f"
done
check "LICENSE is the Apache License 2.0" grep -q 'Apache License' "$dir/LICENSE"
check "the module exports GetExtensionJsApiObj" \
  bash -c '"$1" -p "$2" 2>/dev/null | grep -qw GetExtensionJsApiObj || "$3" -D --defined-only "$2" | grep -qw GetExtensionJsApiObj' \
  _ "$objdump" "$m" "$nm"

# Stripped: no symbol table, no debug sections. The debug file has both.
check "the module has no symbol table" bash -c '"$1" "$2" 2>&1 | grep -q "no symbols"' _ "$nm" "$m"
check "the module has no debug sections" bash -c '! "$1" -h "$2" | grep -q "\.debug_"' _ "$objdump" "$m"
check "the debug file has the module's symbols" bash -c '"$1" "$2" | grep -q GetExtensionJsApiObj' _ "$nm" "$debug"
if [ "$dwarf" = --dwarf ]; then
  check "the debug file has DWARF" bash -c '"$1" -h "$2" | grep -q "\.debug_info"' _ "$objdump" "$debug"
fi

# .gnu_debuglink: the debug file's name, NUL-padded to 4 bytes, then its CRC-32 (little
# endian). gzip's trailer ends with the same CRC-32 of the content.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$objcopy" --dump-section .gnu_debuglink="$work/link" "$m" "$work/copy" 2>/dev/null || true
[ -f "$work/link" ] || : >"$work/link"
name=$(head -c -4 "$work/link" | tr -d '\0')
check ".gnu_debuglink names $module.debug" test "$name" = "$module.debug"
stored=$(tail -c 4 "$work/link" | od -An -tx1 | tr -d ' \n')
actual=$(gzip -c "$debug" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n')
check ".gnu_debuglink's checksum is the debug file's" test -n "$stored" -a "$stored" = "$actual"

# A DLL's version resource: the fixed part (signature 0xFEEF04BD, then the file and product
# versions as major.minor, patch.tweak words) and the texts, all from VERSION.
if [ "$module" = tessivane.dll ]; then
  IFS=. read -r v1 v2 v3 v4 <<<"$version"
  le32() { printf '%02x%02x%02x%02x' $(( $1 & 255 )) $(( $1 >> 8 & 255 )) $(( $1 >> 16 & 255 )) $(( $1 >> 24 & 255 )); }
  words=$(le32 $(( ${v1:-0} << 16 | ${v2:-0} )))$(le32 $(( ${v3:-0} << 16 | ${v4:-0} )))
  hex=$(od -An -tx1 -v "$m" | tr -d ' \n')
  check "the version resource's file version is $version" grep -q "bd04effe00000100$words" <<<"$hex"
  check "the version resource's product version is $version" grep -q "bd04effe00000100$words$words" <<<"$hex"
  texts=$(strings -el -n 3 "$m")
  for pair in "FileVersion=$version" "ProductVersion=$version" "OriginalFilename=tessivane.dll" \
              "ProductName=tessivane" "FileDescription=tessivane: "; do
    check "the version resource's $pair" bash -c 'grep -A1 -x "$1" <<<"$3" | tail -n 1 | grep -q "^$2"' _ "${pair%%=*}" "${pair#*=}" "$texts"
  done
fi

echo "$failures failed"
[ "$failures" -eq 0 ]

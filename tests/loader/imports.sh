#!/usr/bin/env bash
# The module must load in the real host, whose core library offers only its interface: every
# symbol of the host core the module imports must match a line of the list of what it offers.
#   imports.sh MODULE HOST_CORE LIST       (a DLL's imports are read with $OBJDUMP)
set -euo pipefail
module=$1 hostcore=$2 list=$3
if [[ $module == *.dll ]]; then
  # The names listed under the host core's DLL in the module's import table.
  imports=$("${OBJDUMP:-objdump}" -p "$module" \
    | awk -v dll="$(basename "$hostcore")" '/DLL Name:/ {inside = $3 == dll; next}
                                            inside && NF == 3 && $2 ~ /^[0-9]+$/ {print $3}' \
    | sort -u | c++filt)
else
  imports=$(comm -12 <(nm -D --undefined-only "$module" | awk '{print $NF}' | sort -u) \
                     <(nm -D --defined-only "$hostcore" | awk '{print $NF}' | sort -u) | c++filt)
fi
[ -n "$imports" ] || { echo "no host-core import found: is $module the module?"; exit 1; }
outside=$(grep -v -x -E -f <(grep -v -e '^#' -e '^$' "$list") <<<"$imports" || true)
if [ -n "$outside" ]; then
  echo "the module imports from the host core what it does not offer:"
  echo "$outside"
  exit 1
fi
echo "$(wc -l <<<"$imports") host-core imports, each one the host core offers"

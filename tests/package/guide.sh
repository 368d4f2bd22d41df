#!/usr/bin/env bash
# The integration guide lists the host-core symbols the module imports: its list must be
# the one loader.imports checks the module against, line for line.
#   guide.sh GUIDE LIST
set -euo pipefail
guide=$1 list=$2
listed=$(awk '/hostcore-interface.txt/ {marked = 1; next}
              marked && /^```/ {if (inside) exit; inside = 1; next}
              inside' "$guide")
wanted=$(grep -v -e '^#' -e '^$' "$list")
if [ "$listed" != "$wanted" ]; then
  echo "the guide's list of host-core imports differs from $(basename "$list"):"
  diff <(echo "$listed") <(echo "$wanted") || true
  exit 1
fi
echo "the guide lists the $(wc -l <<<"$wanted") host-core import patterns loader.imports checks"

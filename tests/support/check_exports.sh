#!/usr/bin/env bash
# check_exports.sh OBJDUMP LIBRARY EXPECTED
#
# Compares a built library's exports with a list of "<ordinal> <name>" lines, written as the DLL must show them. On
# Linux the ordinals and decorations do not apply, and lines with "posix" for an ordinal count too. A DLL must also
# import from system DLLs only.
set -euo pipefail
objdump=$1 library=$2 expected=$3
export LC_ALL=C

rows() { grep -v '^\s*\(#\|$\)' "$expected"; }

if "$objdump" -f "$library" | grep -q 'file format pei-i386'; then
    headers=$("$objdump" -p "$library")
    wanted=$(rows | awk '$1 != "posix" { print $1, $2 }')
    found=$(awk '/^Ordinal Base/ { base = $3 }
                 /^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
                 inside && NF == 0 { inside = 0 }
                 inside { gsub(/[][]/, " "); print $1 + base, $2 }' <<<"$headers")
    if ! sort --check --key=2 <<<"$found"; then
        echo "$library does not have its names in order, and the loader finds them by a binary search"
        exit 1
    fi
    if grep 'DLL Name:' <<<"$headers" | grep -viE ' (kernel32|user32|winmm|wsock32|msvcrt)\.dll$'; then
        echo "$library imports from the DLLs above, which are not the system's"
        exit 1
    fi
else
    wanted=$(rows | awk '{ print $2 }' | sed -E 's/^_(.*)@[0-9]+$/\1/')
    found=$("$objdump" -T "$library" | awk '/^[0-9a-f]+ / && !/\*UND\*/ { print $NF }')
fi

diff -u --label expected --label "$library" <(sort <<<"$wanted") <(sort <<<"$found")

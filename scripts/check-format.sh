#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what .clang-format makes of it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' '*.hpp' 2>/dev/null || true)
if [ ${#files[@]} -eq 0 ]; then
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/ozra-format.$$; then
    echo "These files need clang-format (run: clang-format -i <file>):"
    grep -o '^[^:]*:' /tmp/ozra-format.$$ | sort -u | sed 's/:$//'
    rm -f /tmp/ozra-format.$$
    exit 1
fi
rm -f /tmp/ozra-format.$$

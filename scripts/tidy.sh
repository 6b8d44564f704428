#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the C++ sources and fails
# on any finding.  Needs build/compile_commands.json (bash scripts/setup.sh).
#   bash scripts/tidy.sh        the sources changed since the merge base with main
#                               (with their headers); all when there is no main
#   bash scripts/tidy.sh --program  every source of the program: src and tools (CI)
#   bash scripts/tidy.sh --all  every source of src, tests, tools and bench
# The whole tree takes longer than ten minutes on a 2-core machine, so CI
# checks the program's sources whole and a branch's changes cover the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${TALVEX_BUILD:-build}"
[ -f "$BUILD/compile_commands.json" ] || { echo "tidy.sh: no $BUILD/compile_commands.json" >&2; exit 1; }

mapfile -t all < <(git ls-files -- 'src/*.cpp' 'tests/*.cpp' 'tools/*.cpp' 'bench/*.cpp')
files=()
if [ "${1:-}" = "--program" ]; then
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tools/*.cpp')
elif [ "${1:-}" = "--all" ] || ! base="$(git merge-base HEAD main 2>/dev/null)"; then
  files=("${all[@]}")
else
  # A changed header brings in the source of the same name.
  mapfile -t changed < <(git diff --name-only "$base" -- 'src/*' 'tests/*' 'tools/*' 'bench/*' | sed 's/\.h$/.cpp/' | sort -u)
  for f in "${changed[@]}"; do
    [ -f "$f" ] && printf '%s\n' "${all[@]}" | grep -qxF "$f" && files+=("$f")
  done
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "clang-tidy: no changed sources"
  exit 0
fi
echo "clang-tidy: ${#files[@]} sources"
# Two at a time; any finding fails the run (xargs exits non-zero).
# The build's gcc-only warning options are unknown to clang: not a finding.
printf '%s\n' "${files[@]}" | xargs -P 2 -n 4 clang-tidy -p "$BUILD" --quiet --warnings-as-errors='*' \
  --extra-arg=-Wno-unknown-warning-option --header-filter="$PWD/(src|tests|tools|bench)/"

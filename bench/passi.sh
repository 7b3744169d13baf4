#!/usr/bin/env bash
# Shows that the web page's steps cost the native program nothing: the
# machine code of src/lista.cpp's object in the release build is the same at
# a commit before the steps (e57085d, or the one named) and in the work tree,
# where each step is written PASSO(...). Prints "the same" or the difference.
#
# usage: bash bench/passi.sh [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
before=${1:-e57085d}
tree=$(mktemp -d)
trap 'git worktree remove --force "$tree"' EXIT
git worktree add -q --detach "$tree" "$before"

# Builds the list's object with the release preset in source's tree and writes its disassembly.
disassemble() {
  local source=$1
  cmake -S "$source" --preset release -B "$source/build/passi" >/dev/null
  cmake --build "$source/build/passi" --target lista >/dev/null
  # The object's own name, in its header, is left out.
  objdump -d --no-show-raw-insn "$source/build/passi/CMakeFiles/lista.dir/src/lista.cpp.o" | tail -n +4
}

if diff <(disassemble "$tree") <(disassemble "$PWD"); then
  echo "src/lista.cpp's machine code in the release build: the same at $before and in the work tree"
fi

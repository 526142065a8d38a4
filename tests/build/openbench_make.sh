#!/usr/bin/env bash
# A testing framework's build of a scratch copy of the tree: `make EXE=path`
# (with CXX when given) must write the program for this processor to path,
# and that program must give the same bench as the build under test.
set -euo pipefail
source_dir=$1 reference=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch" -xf -
make -C "$scratch" EXE="$scratch/korvane-ob" ${CXX:+CXX="$CXX"} JOBS="${JOBS:-2}" >"$scratch/build.log" 2>&1 ||
  { tail -20 "$scratch/build.log"; exit 1; }
[ -x "$scratch/korvane-ob" ] || { echo "make EXE= wrote no program"; exit 1; }
expected=$("$reference" bench 6 2>&1 >/dev/null | grep '^Nodes : ')
got=$("$scratch/korvane-ob" bench 6 2>&1 >/dev/null | grep '^Nodes : ')
echo "reference $expected, scratch build $got"
[ "$expected" = "$got" ]

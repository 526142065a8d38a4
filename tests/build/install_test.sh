#!/usr/bin/env bash
# Installs the build into scratch prefixes: the files, the korvane command
# (its version, a short UCI exchange, arguments and exit status passed
# through), the manual page rendering cleanly, and an install that cannot be
# made failing without leaving anything behind.
set -euo pipefail
build_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for f in bin/korvane bin/korvane-avx2 bin/korvane-generic share/man/man6/korvane.6; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
for f in bin/korvane bin/korvane-avx2 bin/korvane-generic; do [ -x "$prefix/$f" ] || fail "$f not executable"; done

version=$("$prefix/bin/korvane" --version)
expected=$("$prefix/bin/korvane-generic" --version)
[ "$version" = "$expected" ] || fail "korvane --version gave '$version', expected '$expected'"
grep -q "Korvane" <<<"$version" || fail "no name in '$version'"

reply=$(printf 'uci\nisready\nposition startpos\ngo depth 3\n' | "$prefix/bin/korvane")
grep -qx uciok <<<"$reply" || fail "no uciok: $reply"
grep -qx readyok <<<"$reply" || fail "no readyok: $reply"
grep -q '^bestmove ' <<<"$reply" || fail "no bestmove: $reply"
[ "$(head -1 <<<"$reply")" = "$("$prefix/bin/korvane-generic" </dev/null | head -1)" ] || fail "extra output before the banner"

# Arguments and exit status pass through: bench with a depth, and a program that exits non-zero.
"$prefix/bin/korvane" bench 2 2>&1 >/dev/null | grep -q '^Nodes : ' || fail "bench argument not passed"
mkdir "$scratch/fake"
cp "$prefix/bin/korvane" "$scratch/fake/korvane"
printf '#!/bin/sh\necho "args:$*"\nexit 7\n' >"$scratch/fake/korvane-avx2"
cp "$scratch/fake/korvane-avx2" "$scratch/fake/korvane-generic"
chmod +x "$scratch/fake/korvane-avx2" "$scratch/fake/korvane-generic"
set +e
out=$("$scratch/fake/korvane" one "two words" 2>&1)
status=$?
set -e
[ "$status" = 7 ] || fail "exit status $status instead of 7"
[ "$out" = "args:one two words" ] || fail "arguments changed: '$out'"

if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z -Tutf8 "$prefix/share/man/man6/korvane.6" 2>&1)
  [ -z "$warnings" ] || fail "manual page warnings: $warnings"
  grep -q "Korvane $(sed 's/Korvane //' <<<"$expected")" "$prefix/share/man/man6/korvane.6" || fail "manual page version"
fi

# A prefix that cannot be created: the usual failure, and nothing left behind.
touch "$scratch/blocker"
if cmake --install "$build_dir" --prefix "$scratch/blocker/prefix" >"$scratch/log" 2>&1; then fail "install into a file succeeded"; fi
grep -qi "cannot\|error" "$scratch/log" || fail "no error message"
[ ! -e "$scratch/blocker/prefix" ] || fail "half-written install"
echo "install test passed"

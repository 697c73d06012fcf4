#!/usr/bin/env bash
# scripts/run installs only what building and running needs: its package set
# is part of the full one and holds none of the tests' tools.
#   run_packages_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "run packages test: $*" >&2; exit 1; }
grep -q 'scripts/setup" --run$' "$src/scripts/run" || fail "scripts/run does not ask for the run set"
run=$("$src/scripts/setup" --list --run)
all=$("$src/scripts/setup" --list)
[ -n "$run" ] || fail "the run set is empty"
for p in $run; do
  grep -qx -- "$p" <<<"$all" || fail "$p is in the run set but not in the full one"
done
for p in googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev valgrind xvfb tmux inetutils-telnet; do
  grep -qx -- "$p" <<<"$run" && fail "the run set installs $p"
  grep -qx -- "$p" <<<"$all" || fail "the full set lacks $p"
done
echo "run packages test: ok"

#!/usr/bin/env bash
# Under node the data directory's lock holds between processes: a second runner on a directory
# in use is refused and names the holder; the lock goes with its holder, and one left by a
# process that is gone is taken over.
#
#   node_lock.sh NODE WASM_RUNNER_JS
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 NODE WASM_RUNNER_JS" >&2
  exit 2
fi
node="$1" wasm="$2"
work="$(mktemp -d)"
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "node_lock: $*" >&2
  exit 1
}
data="$work/data"
mkfifo "$work/input"
# The first runner holds the directory while its input stays open.
"$node" "$wasm" --headless --data-dir "$data" <"$work/input" >"$work/first.out" 2>&1 &
holder=$!
exec 3>"$work/input"
for _ in $(seq 100); do
  [ -f "$data/lock.pid" ] && break
  sleep 0.1
done
[ -f "$data/lock.pid" ] || fail "the first runner made no lock"
[ "$(cat "$data/lock.pid")" = "$holder" ] || fail "the lock names $(cat "$data/lock.pid"), not $holder"

echo "get gold" | "$node" "$wasm" --headless --data-dir "$data" >"$work/second.out" 2>&1
rc=$?
[ "$rc" -eq 1 ] || fail "a second runner on the held directory exited $rc, not 1"
grep -q "is in use by another running copy (process $holder)" "$work/second.out" ||
  fail "the second runner did not name the holder: $(cat "$work/second.out")"

echo "quit" >&3
exec 3>&-
wait "$holder"
rc=$?
holder=""
[ "$rc" -eq 0 ] || fail "the first runner exited $rc: $(cat "$work/first.out")"
[ ! -e "$data/lock.pid" ] || fail "the lock outlived its holder"

# A lock whose process is gone (killed, say) does not keep the directory.
sleep 0 & gone=$!
wait "$gone"
echo "$gone" >"$data/lock.pid"
echo "get gold" | "$node" "$wasm" --headless --data-dir "$data" >"$work/third.out" 2>&1 ||
  fail "a lock left by a process that is gone was not taken over: $(cat "$work/third.out")"
[ ! -e "$data/lock.pid" ] || fail "the taken-over lock outlived its holder"
echo "lock holds between node processes"

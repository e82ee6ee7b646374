#!/usr/bin/env bash
# The wasm console runner under node plays each script exactly as the native runner does: the
# same standard output and error, the same exit code and the same files in the data directory.
# The data directory's lock file is left out: the native one names its process id.
#
#   compare_native.sh NATIVE_BINARY NODE WASM_RUNNER_JS SEED SCRIPT...
set -uo pipefail
if [ $# -lt 5 ]; then
  echo "usage: $0 NATIVE_BINARY NODE WASM_RUNNER_JS SEED SCRIPT..." >&2
  exit 2
fi
native="$1" node="$2" wasm="$3" seed="$4"
shift 4
for f in "$native" "$wasm"; do
  if [ ! -f "$f" ]; then
    echo "compare_native: $f is missing (build it first)" >&2
    exit 2
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
for script in "$@"; do
  name="$(basename "$script" .txt)"
  for side in native wasm; do
    mkdir -p "$work/$name/$side/data"
    if [ "$side" = native ]; then
      runner=("$native")
    else
      runner=("$node" "$wasm")
    fi
    "${runner[@]}" --headless --script "$script" --seed "$seed" --data-dir "$work/$name/$side/data" \
      >"$work/$name/$side/stdout" 2>"$work/$name/$side/stderr" </dev/null
    echo "$?" >"$work/$name/$side/exit"
    rm -f "$work/$name/$side/data/lock" "$work/$name/$side/data/lock.pid"
  done
  if diff -r "$work/$name/native" "$work/$name/wasm" >"$work/$name.diff"; then
    echo "same: $script"
  else
    echo "DIFFERENT: $script (native <, wasm >)"
    head -n 40 "$work/$name.diff" | cut -c1-400
    failed=1
  fi
done
exit $failed

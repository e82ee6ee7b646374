#!/usr/bin/env bash
# float_text on the wasm C library prints and reads every checked number exactly as the native
# standard library's charconv does.
#
#   compare_float_text.sh NATIVE_REFERENCE NODE WASM_CHECK_JS
set -uo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 NATIVE_REFERENCE NODE WASM_CHECK_JS" >&2
  exit 2
fi
for f in "$1" "$3"; do
  if [ ! -f "$f" ]; then
    echo "compare_float_text: $f is missing (build it first)" >&2
    exit 2
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$1" >"$work/native" || { echo "compare_float_text: the reference failed" >&2; exit 1; }
"$2" "$3" >"$work/wasm" || { echo "compare_float_text: the wasm check failed" >&2; exit 1; }
if ! diff "$work/native" "$work/wasm" >"$work/diff"; then
  echo "DIFFERENT (native <, wasm >):"
  head -n 20 "$work/diff" | cut -c1-400
  exit 1
fi
echo "same: $(wc -l <"$work/native") lines"

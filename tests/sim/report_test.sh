#!/usr/bin/env bash
# The balance report on a small sweep of two variants: the comparison finds what the setting
# moved, the one-sweep report its figures, and each writes its page with its plots beside it.
#   tests/sim/report_test.sh VEINSTRIKE_SIM
set -euo pipefail
sim="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "report_test: $*" >&2; exit 1; }
has() { grep -qF -- "$2" "$1" || fail "$1 lacks: $2"; }

printf '[base]\n\n[fast-bonus]\nbonus_cool_max = 20\n' > "$work/variants"
"$sim" --strategy greedy,rebirth --seeds 1-2 --hours 0.1 --threads 2 --variants "$work/variants" \
  --out "$work/sweep" 2>/dev/null
report="$root/scripts/balance-report"

"$report" --compare "$work/sweep" --out "$work/compare" 2>/dev/null
c="$work/compare/report"
has "$c/compare.md" "| fast-bonus | \`bonus_cool_max=20\` |"
has "$c/compare.md" "## What moved: fast-bonus against base"
# A bonus every 20 s instead of every 2 minutes: a larger share of the gold comes from bonuses on
# both seeds of both strategies.
grep -E '^\| greedy \| share of gold from bonuses \|.*\| 2 of 2 higher \|' "$c/compare.md" >/dev/null ||
  fail "the bonuses' share of greedy's gold did not rise on both seeds"
grep -E '^\| rebirth \| share of gold from bonuses \|.*\| 2 of 2 higher \|' "$c/compare.md" >/dev/null ||
  fail "the bonuses' share of rebirth's gold did not rise on both seeds"
for f in compare.png compare_milestones.png compare.csv index.html; do
  [[ -s "$c/$f" ]] || fail "no $f"
done
has "$c/index.html" '<img src="compare.png"'
has "$c/index.html" "<h2>What moved: fast-bonus against base</h2>"

"$report" --from "$work/sweep/base" --out "$work/one" 2>/dev/null
o="$work/one/report"
has "$o/findings.md" "2 strategies x 2 seeds x 0.1 game hours (0.4 bot-hours), on the shipped content."
has "$o/findings.md" "| greedy | "
for f in progress.png milestones.png sources.png rates.png spread.png index.html score_ceiling.txt; do
  [[ -s "$o/$f" ]] || fail "no $f"
done
has "$o/index.html" "<h1>Balance findings</h1>"

# A setting the game refuses stops the sweep before it plays, naming the field.
if "$sim" --strategy greedy --seeds 1 --hours 0.1 --set drone_shop.draw_prices[1]=0 \
  --out "$work/bad" 2>"$work/err"; then
  fail "a refused setting ran"
fi
has "$work/err" "drone_shop.draw_prices[1]: must be a whole number between 1 and"
[[ ! -e "$work/bad/summary.csv" ]] || fail "a refused sweep wrote results"
echo "report_test: passed"

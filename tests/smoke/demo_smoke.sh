#!/usr/bin/env bash
# Smoke test of the demo and the benchmark at a tiny size, so that neither can rot: both run end
# to end against the test sandbox server ($AUTH_TEST_MYSQL_DSN, or a private one outside CI),
# and their figures must agree with what the generator loaded.
# usage: demo_smoke.sh IMPORTER_BINARY
set -euo pipefail
importer=${1:?usage: demo_smoke.sh IMPORTER_BINARY}
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
sandbox=
cleanup() {
  if [ -n "$sandbox" ]; then bash "$root/scripts/mariadb-sandbox.sh" stop "$sandbox" || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

dsn=${AUTH_TEST_MYSQL_DSN:-}
if [ -z "$dsn" ]; then
  if [ -n "${CI:-}" ]; then
    echo "AUTH_TEST_MYSQL_DSN is not set: run the tests through scripts/test.sh" >&2
    exit 1
  fi
  sandbox=$tmp/sandbox
  dsn=$(bash "$root/scripts/mariadb-sandbox.sh" start "$sandbox")
fi

echo "== demo at 300 radio modems"
DEMO_MYSQL_DSN=$dsn IMPORTER=$importer DEMO_WORK=$tmp/demo DEMO_MODEMS=300 DEMO_DB=auth_smoke_demo \
  bash "$root/scripts/demo.sh" >"$tmp/demo.out"
cat "$tmp/demo.out"

echo "== benchmark at 300 radio modems"
BENCH_MYSQL_DSN=$dsn IMPORTER=$importer BENCH_WORK=$tmp/bench BENCH_RESULTS=$tmp/results.json \
  BENCH_DB=auth_smoke_bench bash "$root/bench/run.sh" 300 >"$tmp/bench.out"
cat "$tmp/bench.out"

python3 "$root/tests/smoke/check_figures.py" "$tmp"

# Leave the shared server as the other tests expect it: no extra databases.
source "$root/bench/lib.sh"
dsn_to_client "$dsn"
"${CLIENT[@]}" -e "DROP DATABASE IF EXISTS auth_smoke_demo; DROP DATABASE IF EXISTS auth_smoke_bench;"
echo "demo and benchmark smoke test passed"

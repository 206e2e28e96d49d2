#!/usr/bin/env bash
# The benchmark: bash bench/run.sh N
#
# On one MariaDB server, in one run:
#   1. generates a legacy platform of N radio modems (bench/generate.py) and loads it;
#   2. times the baseline a user would reach for: mariadb-dump of zorvatMaster and telecom_dev
#      piped into mariadb, loading into fresh databases named bench_copy_zorvatMaster and
#      bench_copy_telecom_dev, and counts the rows it copied;
#   3. runs one importer pass under /usr/bin/time -v, taking each stage's duration from the
#      banners on standard error;
#   4. prints per stage the rows read, written and failed, seconds and rows per second, the
#      total rows per second, the ratio importer / baseline and the importer's peak resident
#      memory, and writes the same figures to bench/results-N.json.
#
# Environment (all optional):
#   BENCH_MYSQL_DSN   use this server (user:password@tcp(host:port)/) instead of a sandbox
#                     under build/bench-sandbox; its databases zorvatMaster, telecom_dev,
#                     bench_copy_* and $BENCH_DB are replaced
#   IMPORTER          use this importer binary instead of building one (skips deps and build)
#   BENCH_WORK        directory for data, configuration and captures (build/bench-N)
#   BENCH_RESULTS     where to write the JSON figures (bench/results-N.json)
#   BENCH_DB          destination database (auth_bench)
#   BENCH_SEED        generator seed (1); BENCH_BAD_SHARE share of bad rows per kind (0.005)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/bench/lib.sh"

n=${1:-}
if ! [[ $n =~ ^[0-9]+$ ]] || [ "$n" -lt 3 ]; then
  echo "usage: $0 N   (N radio modems, at least 3)" >&2
  exit 2
fi
work=${BENCH_WORK:-$root/build/bench-$n}
results=${BENCH_RESULTS:-$root/bench/results-$n.json}
dest=${BENCH_DB:-auth_bench}
copy_prefix=bench_copy_
sandbox=${BENCH_SANDBOX_DIR:-$root/build/bench-sandbox}

if [ -z "${IMPORTER:-}" ]; then
  bash scripts/deps.sh
fi
build_importer "$root"
time_bin=/usr/bin/time
[ -x "$time_bin" ] || { echo "$time_bin is missing (package time; run scripts/deps.sh)" >&2; exit 1; }

if [ -n "${BENCH_MYSQL_DSN:-}" ]; then
  dsn=$BENCH_MYSQL_DSN
else
  trap 'bash "$root/scripts/mariadb-sandbox.sh" stop "$sandbox"' EXIT
  dsn=$(bash scripts/mariadb-sandbox.sh start "$sandbox")
fi
dsn_to_client "$dsn"

rm -rf "$work"
mkdir -p "$work"
now() { date +%s.%N; }

echo "== 1. Generating and loading a legacy platform of $n radio modems" >&2
python3 bench/generate.py --modems "$n" --seed "${BENCH_SEED:-1}" --bad-share "${BENCH_BAD_SHARE:-0.005}" \
  --out "$work/data" --schema tests/fixtures/legacy_schema.sql -- "${CLIENT[@]}"

echo "== 2. Baseline: mariadb-dump | mariadb into ${copy_prefix}*" >&2
drop_copies="DROP DATABASE IF EXISTS ${copy_prefix}zorvatMaster; DROP DATABASE IF EXISTS ${copy_prefix}telecom_dev;"
"${CLIENT[@]}" -e "$drop_copies"
t0=$(now)
"${DUMP[@]}" --single-transaction --databases zorvatMaster telecom_dev |
  sed -E '/^(CREATE DATABASE|USE) /s/`(zorvatMaster|telecom_dev)`/`'"$copy_prefix"'\1`/' |
  "${CLIENT[@]}"
t1=$(now)
baseline=$(python3 -c 'import sys; print(round(float(sys.argv[2]) - float(sys.argv[1]), 3))' "$t0" "$t1")
echo "baseline took $baseline s" >&2

echo "== 3. One importer pass under $time_bin -v" >&2
cat >"$work/importer.ini" <<EOF
; Benchmark configuration written by bench/run.sh.
[GENERAL]
ROLES_PATH = $work/roles.json
CLAIMS_PATH = $work/claims.json
[LOG]
PATH = $work/importer.log
LEVEL = info
[DB]
DRIVER = mysql
PATH = ${dsn}${dest}
[DB_IMPORT]
DRIVER = mysql
PATH = $dsn
[SYNC]
PERIOD = 1s
EOF
echo '{}' >"$work/roles.json"
echo '{}' >"$work/claims.json"
status=0
"$time_bin" -v -o "$work/time.txt" "$IMPORTER" -c "$work/importer.ini" 2>"$work/importer.stderr" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the importer ended with status $status; see $work/importer.stderr and $work/importer.log" >&2
fi

echo "== 4. Figures" >&2
mkdir -p "$(dirname "$results")"
python3 bench/passreport.py bench --n "$n" --stderr "$work/importer.stderr" --time "$work/time.txt" \
  --status "$status" --dest "$dest" --manifest "$work/data/manifest.json" \
  --baseline-seconds "$baseline" --copy-prefix "$copy_prefix" --json "$results" -- "${CLIENT[@]}"
"${CLIENT[@]}" -e "$drop_copies"
echo "captures: $work (importer.stderr, importer.log, time.txt)"
exit "$status"

#!/usr/bin/env bash
# The demo: one command on a fresh machine. Installs what is missing, builds the importer
# (Release), starts a private MariaDB server under build/demo-sandbox, loads a generated legacy
# platform (a few hundred companies and accounts, a few thousand devices, with some bad rows of
# every kind the stages report), writes a demo configuration with a base-station file and an
# encrypted legacy account file, runs one import pass and prints what it did.
#
# Environment (all optional):
#   KEEP_SANDBOX=1      leave the sandbox server running afterwards (says how to connect and stop)
#   DEMO_MYSQL_DSN      use this server (user:password@tcp(host:port)/) instead of a sandbox;
#                       its databases zorvatMaster, telecom_dev and $DEMO_DB are replaced
#   IMPORTER            use this importer binary instead of building one (skips deps and build)
#   DEMO_WORK           directory for the configuration, data and captures (build/demo)
#   DEMO_MODEMS         radio modems in the sample (3000); other tables scale with it
#   DEMO_DB             destination database (auth_demo)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source "$root/bench/lib.sh"

work=${DEMO_WORK:-$root/build/demo}
modems=${DEMO_MODEMS:-3000}
dest=${DEMO_DB:-auth_demo}
sandbox=${DEMO_SANDBOX_DIR:-$root/build/demo-sandbox}

if [ -z "${IMPORTER:-}" ]; then
  echo "== Installing missing packages" >&2
  bash scripts/deps.sh
  echo "== Building the importer (Release)" >&2
fi
build_importer "$root"

if [ -n "${DEMO_MYSQL_DSN:-}" ]; then
  dsn=$DEMO_MYSQL_DSN
else
  echo "== Starting a private MariaDB server under $sandbox" >&2
  if [ "${KEEP_SANDBOX:-0}" != 1 ]; then
    trap 'bash "$root/scripts/mariadb-sandbox.sh" stop "$sandbox"' EXIT
  fi
  dsn=$(bash scripts/mariadb-sandbox.sh start "$sandbox")
fi
dsn_to_client "$dsn"

rm -rf "$work"
mkdir -p "$work"

echo "== Generating and loading the legacy sample ($modems radio modems)" >&2
python3 bench/generate.py --modems "$modems" --seed 7 --bad-share 0.02 \
  --companies $((modems / 10)) --accounts $((modems / 8)) --contracts $((modems / 30)) \
  --batches $((modems / 20)) --stations $((modems / 20)) \
  --out "$work/data" --schema tests/fixtures/legacy_schema.sql -- "${CLIENT[@]}"
first_account=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["first_account_id"])' \
  "$work/data/manifest.json")

# Secrets of the demo. A real deployment uses its legacy platform's values instead.
key_phrase=demo0key0phrase0for0the0legacy0file   # 35 lower-case letters and digits
iv_phrase='demo-iv-2024'                          # 12 ASCII characters
root_apikey=$(printf demo-root | openssl dgst -sha256 -r | cut -c1-64)ab  # 66 characters

# The legacy account file holds the logins and passwords of slaveAdmin and guest, each
# encrypted with AES-256-CBC (key: SHA-256 of the key phrase, IV: MD5 of the IV phrase), padded
# with 0x80 and zero bytes to a whole block, in base64.
key_hex=$(printf '%s' "$key_phrase" | openssl dgst -sha256 -r | cut -d' ' -f1)
iv_hex=$(printf '%s' "$iv_phrase" | openssl dgst -md5 -r | cut -d' ' -f1)
encrypt() {
  python3 -c 'import sys; t = sys.argv[1].encode() + b"\x80"; sys.stdout.buffer.write(t + b"\0" * (-len(t) % 16))' "$1" |
    openssl enc -aes-256-cbc -K "$key_hex" -iv "$iv_hex" -nopad | base64 -w0
}
cat >"$work/legacy-accounts.ini" <<EOF
; Logins and passwords of the legacy platform's administrator and guest, encrypted.
[AUTH]
USER_ADMIN = $(encrypt admin@demo.example)
PASS_ADMIN = $(encrypt demo-admin-password)
USER_GUEST = $(encrypt guest@demo.example)
PASS_GUEST = $(encrypt demo-guest-password)
EOF

cat >"$work/base-station.ini" <<'EOF'
; The base station this installation runs on; its id derives the superAdmin password.
[BASE_STATION]
BS_ID = demo-bs-0042
EOF

cat >"$work/roles.json" <<'EOF'
{"superAdmin": {"services": {}, "comment": "everything"},
 "admin": {"services": {}, "comment": "administers a company"},
 "userMaster": {"services": {}, "comment": "customer"},
 "userSlave": {"services": {}, "comment": "viewer"}}
EOF
echo '{"lk": {"viewer": {"comment": "sees devices", "options": []}}}' >"$work/claims.json"

cat >"$work/importer.ini" <<EOF
; Demo configuration written by scripts/demo.sh.
[GENERAL]
ROLES_PATH = $work/roles.json
CLAIMS_PATH = $work/claims.json

[LOG]
PATH = $work/importer.log
LEVEL = info

[DB]
DRIVER = mysql
PATH = ${dsn}${dest}
ROOT_APIKEY = $root_apikey
OLD_PASS_PATH = $work/legacy-accounts.ini
BS_CONFIG = $work/base-station.ini
ACCOUNT_KEY_PHRASE = $key_phrase
ACCOUNT_IV_PHRASE = $iv_phrase

[DB_IMPORT]
DRIVER = mysql
PATH = $dsn
SUPER_ADMIN_USER_ID = $first_account

[SYNC]
PERIOD = 1s
EOF

echo "== Running one import pass: $IMPORTER -c $work/importer.ini" >&2
status=0
"$IMPORTER" -c "$work/importer.ini" 2>"$work/importer.stderr" || status=$?

python3 bench/passreport.py demo --stderr "$work/importer.stderr" --dest "$dest" --status "$status" \
  --manifest "$work/data/manifest.json" --json "$work/summary.json" \
  --file "configuration" "$work/importer.ini" \
  --file "log file" "$work/importer.log" \
  --file "standard error capture" "$work/importer.stderr" \
  --file "legacy data and manifest" "$work/data" \
  -- "${CLIENT[@]}"

if [ -z "${DEMO_MYSQL_DSN:-}" ]; then
  if [ "${KEEP_SANDBOX:-0}" = 1 ]; then
    echo
    echo "The sandbox server keeps running ($dsn)."
    echo "  connect: bash scripts/mariadb-sandbox.sh client $sandbox $dest"
    echo "  stop:    bash scripts/mariadb-sandbox.sh stop $sandbox"
  else
    echo
    echo "The sandbox server stops now; run with KEEP_SANDBOX=1 to keep it and explore the result."
  fi
fi
if [ "$status" -ne 0 ]; then
  echo "the importer ended with status $status; see $work/importer.stderr and $work/importer.log" >&2
fi
exit "$status"

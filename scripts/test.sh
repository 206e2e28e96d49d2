#!/usr/bin/env bash
# The test command: installs what is missing, builds with sanitizers, starts a private MariaDB
# server, runs every test against it and SQLite, then each fuzz target briefly (scripts/fuzz.sh),
# stops the server; exits non-zero when ctest or a fuzz target fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/deps.sh
build=${BUILD_DIR:-build-test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DAUTH_SANITIZE=ON -DAUTH_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

sandbox="$root/$build/sandbox"
trap 'bash "$root/scripts/mariadb-sandbox.sh" stop "$sandbox"' EXIT
AUTH_TEST_MYSQL_DSN=$(bash scripts/mariadb-sandbox.sh start "$sandbox")
export AUTH_TEST_MYSQL_DSN AUTH_TEST_SANDBOX_DIR="$sandbox"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

status=0
(cd "$build" && ctest --output-on-failure -j"${TEST_JOBS:-2}" "$@") || status=$?
# Every parser of outside input under libFuzzer for a short while; a finding fails the command.
bash scripts/fuzz.sh "${FUZZ_SECONDS:-10}" || status=1
exit $status

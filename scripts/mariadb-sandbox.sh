#!/usr/bin/env bash
# A private MariaDB server for tests, the demo and the benchmark.
#   mariadb-sandbox.sh start DIR   starts a server with its datadir, socket and log under DIR on a free
#                                  loopback port, waits until it answers, prints the DSN prefix
#                                  root:@tcp(127.0.0.1:PORT)/
#   mariadb-sandbox.sh stop DIR    stops the server started under DIR (and no other)
#   mariadb-sandbox.sh dsn DIR     prints the DSN prefix of a running sandbox
#   mariadb-sandbox.sh client DIR  runs the mariadb client against it (extra arguments are passed on)
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|dsn|client DIR [args...]" >&2
  exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"
sock="$dir/mysqld.sock"
pidf="$dir/mysqld.pid"
portf="$dir/port"

find_bin() { for b in "$@"; do command -v "$b" 2>/dev/null && return 0; [ -x "/usr/sbin/$b" ] && { echo "/usr/sbin/$b"; return 0; }; done; return 1; }

running() { [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

client_bin() { find_bin mariadb mysql; }

case "$cmd" in
  start)
    if running; then
      echo "root:@tcp(127.0.0.1:$(cat "$portf"))/"
      exit 0
    fi
    server=$(find_bin mariadbd mysqld) || { echo "mariadbd not found (run scripts/deps.sh)" >&2; exit 1; }
    install_db=$(find_bin mariadb-install-db mysql_install_db) || { echo "mariadb-install-db not found" >&2; exit 1; }
    user_opt=()
    if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
    if [ ! -d "$data/mysql" ]; then
      rm -rf "$data"
      "$install_db" --no-defaults --datadir="$data" --auth-root-authentication-method=normal \
        --skip-test-db "${user_opt[@]}" >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; exit 1; }
    fi
    port=$(free_port)
    echo "$port" >"$portf"
    "$server" --no-defaults --datadir="$data" --socket="$sock" --pid-file="$pidf" \
      --port="$port" --bind-address=127.0.0.1 --skip-name-resolve --skip-grant-tables=0 \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --innodb-buffer-pool-size=512M --innodb-flush-log-at-trx-commit=2 --max-connections=500 \
      --log-error="$dir/error.log" "${user_opt[@]}" >/dev/null 2>&1 &
    for _ in $(seq 1 300); do
      if "$(client_bin)" --no-defaults -uroot --socket="$sock" -e 'SELECT 1' >/dev/null 2>&1; then
        "$(client_bin)" --no-defaults -uroot --socket="$sock" \
          -e "ALTER USER 'root'@'localhost' IDENTIFIED BY ''; CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY ''; GRANT ALL ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION; FLUSH PRIVILEGES;" >/dev/null 2>&1 || true
        echo "root:@tcp(127.0.0.1:$port)/"
        exit 0
      fi
      sleep 0.2
    done
    echo "the sandbox server did not answer; see $dir/error.log" >&2
    tail -20 "$dir/error.log" >&2 || true
    exit 1
    ;;
  stop)
    if running; then
      pid=$(cat "$pidf")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    ;;
  dsn)
    running || { echo "no sandbox running under $dir" >&2; exit 1; }
    echo "root:@tcp(127.0.0.1:$(cat "$portf"))/"
    ;;
  client)
    shift 2
    exec "$(client_bin)" --no-defaults -uroot --socket="$sock" "$@"
    ;;
  *)
    echo "unknown command: $cmd" >&2
    exit 2
    ;;
esac

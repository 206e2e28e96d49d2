# Shell helpers shared by scripts/demo.sh, bench/run.sh and the smoke test (sourced, not run).

# Sets the arrays CLIENT and DUMP to the mariadb client and mariadb-dump commands that reach
# the server of a DSN prefix user:password@tcp(host:port)/ (the form the sandbox prints).
dsn_to_client() {
  local dsn=$1
  local re='^([^:@]*)(:([^@]*))?@tcp\(([^:)]+)(:([0-9]+))?\)/'
  if ! [[ $dsn =~ $re ]]; then
    echo "not a DSN prefix of the form user:password@tcp(host:port)/: $dsn" >&2
    return 1
  fi
  local user=${BASH_REMATCH[1]} pass=${BASH_REMATCH[3]} host=${BASH_REMATCH[4]}
  local port=${BASH_REMATCH[6]:-3306}
  local common=(--no-defaults --protocol=tcp -h "$host" -P "$port" -u "$user")
  # The password goes through the environment, never on a command line.
  if [ -n "$pass" ]; then export MYSQL_PWD=$pass; fi
  local client dump
  client=$(command -v mariadb || command -v mysql) || { echo "no mariadb client" >&2; return 1; }
  dump=$(command -v mariadb-dump || command -v mysqldump) || { echo "no mariadb-dump" >&2; return 1; }
  CLIENT=("$client" "${common[@]}")
  DUMP=("$dump" "${common[@]}")
}

# The importer binary: $IMPORTER when given, otherwise a Release build under $root/build.
build_importer() {
  local root=$1
  if [ -n "${IMPORTER:-}" ]; then
    [ -x "$IMPORTER" ] || { echo "IMPORTER=$IMPORTER is not an executable" >&2; return 1; }
    return 0
  fi
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" -j"${BUILD_JOBS:-2}" --target importer >&2
  IMPORTER="$root/build/importer"
}

# Reads a value from a DSN-less client query (one value, no column names).
sql_value() {
  "${CLIENT[@]}" --batch --skip-column-names -e "$1"
}

#!/usr/bin/env python3
"""Figures of one importer pass: what each stage read, wrote and reported, and how long it took.

    passreport.py stages STDERR                        per-stage seconds and reports, as JSON
    passreport.py demo  --stderr F --dest DB ... -- CLIENT...   the demo's readable summary
    passreport.py bench --stderr F --dest DB ... -- CLIENT...   the benchmark table and JSON

Rows read are the legacy tables' row counts, rows written the destination tables' row counts
(built-in records left out), rows failed the reports the importer wrote on standard error
between one stage's banner and the next: two lines each (the error, then the row as JSON),
except the modem keys stage, which reports a row in one line. The modems stage's progress lines
(time and count) are not reports. CLIENT is the mariadb client command that reaches the server.
"""

import argparse
import json
import os
import platform
import re
import subprocess
import sys

BUILTIN_USERS = "('superAdmin', 'slaveAdmin', 'guest')"

# stage, banner text, legacy tables read (counted as rows read), destination rows written.
STAGES = [
    ("activity", " Start import Activity", ["zorvatMaster.last_states"], None),
    ("companies", " Start import Companies", ["telecom_dev.contractors"],
     "SELECT COUNT(*) FROM companies WHERE companyId <> 'default'"),
    ("users", " Start import Users", ["zorvatMaster.accounts"],
     "SELECT COUNT(*) FROM users WHERE userId NOT IN " + BUILTIN_USERS),
    ("contracts", " Start import Contracts", ["telecom_dev.contracts"],
     "SELECT COUNT(*) FROM contracts WHERE contractId <> 'default'"),
    ("batches", " Start import Batches", ["telecom_dev.batches"],
     "SELECT COUNT(*) FROM batches WHERE batchId NOT IN ('delete', 'unknown')"),
    ("stations", " Start import Stations", ["telecom_dev.stations"],
     "SELECT COUNT(*) FROM stations"),
    ("stationsCompany", " Start import Stations Company relation",
     ["telecom_dev.stations_contractors_rel"], "SELECT COUNT(*) FROM stationcompany"),
    # Links to the root company come from the claims stage (super- and b-administrators).
    ("userCompany", " Start import User Company relation", ["telecom_dev.contractors_users_rel"],
     "SELECT COUNT(*) FROM usercompany WHERE companyId <> 'default'"),
    ("claims", " Start import Claims", ["zorvatMaster.account_claims"],
     "SELECT (SELECT COUNT(*) FROM claims WHERE userId NOT IN " + BUILTIN_USERS + ") + "
     "(SELECT COUNT(*) FROM usercompany WHERE companyId = 'default' AND userId NOT IN "
     + BUILTIN_USERS + ")"),
    ("modemsKeys", " Start import Modem Keys", ["telecom_dev.modems_keys"], None),
    ("modems", " Start import Modems", ["telecom_dev.radiomodems"], "SELECT COUNT(*) FROM modems"),
    ("modemCompany", " Start import Modem Company relation",
     ["telecom_dev.contractors_radiomodems_rel"], "SELECT COUNT(*) FROM modemcompany"),
    # Reads no legacy table: its rows read are the translations it attempted.
    ("logImport", " Create ID translation log", [], "SELECT COUNT(*) FROM importlog"),
]
FINISHED = " Finished"
ONE_LINE_REPORTS = {"modemsKeys"}

LEGACY_TABLES = [
    "zorvatMaster.last_states", "zorvatMaster.accounts", "zorvatMaster.account_claims",
    "telecom_dev.contractors", "telecom_dev.user", "telecom_dev.contractors_users_rel",
    "telecom_dev.contracts", "telecom_dev.batches", "telecom_dev.stations",
    "telecom_dev.stations_contractors_rel", "telecom_dev.modems_keys", "telecom_dev.radiomodems",
    "telecom_dev.contractors_radiomodems_rel",
]
DESTINATION_TABLES = [
    "companies", "users", "usercompany", "contracts", "batches", "sessions", "claims", "logs",
    "modems", "stations", "modemcompany", "stationcompany", "importlog", "info",
]

# "2024-05-01 10:00:00.123 +0300 MSK m=+1.000000001" followed by the banner text.
BANNER_RE = re.compile(
    r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(?:\.\d+)? [+-]\d{4} \S+ m=\+(\d+\.\d+)(.*)$")
PROGRESS_RE = re.compile(r"^ \d+$")
SUMMARY_RE = re.compile(r"^\s+(\w+)\s+(\d+)\s+(\d+)\s+(\d+)\s*$")


def parse_stderr(path):
    """Per stage: seconds between its banner and the next, report count; plus other facts."""
    banners = {text: name for name, text, _, _ in STAGES}
    stages = {}
    order = []
    current = None
    finished_at = None
    preamble = 0
    progress = 0
    summary = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            m = BANNER_RE.match(line)
            if m and finished_at is None:
                mono, rest = float(m.group(1)), m.group(2)
                if rest in banners:
                    current = banners[rest]
                    stages[current] = {"start": mono, "lines": 0}
                    order.append(current)
                    continue
                if rest == FINISHED:
                    finished_at = mono
                    current = None
                    continue
                if PROGRESS_RE.match(rest):
                    progress += 1
                    continue
            if finished_at is not None:
                s = SUMMARY_RE.match(line)
                if s:
                    summary[s.group(1)] = {"read": int(s.group(2)), "written": int(s.group(3)),
                                           "failed": int(s.group(4))}
                continue
            if current is None:
                preamble += 1
            else:
                stages[current]["lines"] += 1
    result = {}
    for i, name in enumerate(order):
        end = stages[order[i + 1]]["start"] if i + 1 < len(order) else finished_at
        lines = stages[name]["lines"]
        result[name] = {
            "seconds": None if end is None else round(end - stages[name]["start"], 6),
            "reports": lines if name in ONE_LINE_REPORTS else lines // 2,
        }
    first = stages[order[0]]["start"] if order else None
    return {
        "setup_seconds": first,
        "stages": result,
        "finished": finished_at is not None,
        "stage_seconds": None if first is None or finished_at is None
        else round(finished_at - first, 6),
        "lines_before_first_banner": preamble,
        "progress_lines": progress,
        "pass_summary": summary,
    }


class Server:
    def __init__(self, client):
        self.client = client

    def rows(self, sql, db=None):
        """Rows of a query as lists of texts; a failing query fails the run."""
        cmd = self.client + ["--batch", "--skip-column-names"]
        if db:
            cmd += ["--database", db]
        out = subprocess.run(cmd + ["-e", sql], stdout=subprocess.PIPE, check=True)
        return [line.split("\t") for line in out.stdout.decode().splitlines()]

    def rows_or_none(self, sql, db=None):
        """Rows of a query, or an empty list when it fails (a pass that did not finish)."""
        if db and not self.has_database(db):
            return []
        try:
            return self.rows(sql, db)
        except subprocess.CalledProcessError:
            return []

    def has_database(self, db):
        return bool(self.rows("SELECT 1 FROM information_schema.schemata WHERE schema_name = '%s'"
                              % db.replace("'", "")))

    def counts(self, tables, db_prefix=""):
        """Row counts of db.table names, in one query; a missing table counts as None."""
        existing = set()
        dbs = sorted({t.split(".")[0] for t in tables})
        for db, tbl in self.rows(
                "SELECT table_schema, table_name FROM information_schema.tables WHERE "
                "table_schema IN (%s)" % ", ".join("'%s'" % (db_prefix + d) for d in dbs)):
            existing.add("%s.%s" % (db, tbl))
        parts = []
        for t in tables:
            db, tbl = t.split(".")
            if "%s%s.%s" % (db_prefix, db, tbl) in existing:
                parts.append("SELECT '%s', COUNT(*) FROM `%s%s`.`%s`" % (t, db_prefix, db, tbl))
        counts = {t: None for t in tables}
        if parts:
            for name, n in self.rows(" UNION ALL ".join(parts)):
                counts[name] = int(n)
        return counts


def stage_figures(server, dest, stderr_info):
    legacy = server.counts(LEGACY_TABLES)
    figures = []
    for name, _, tables, written_sql in STAGES:
        info = stderr_info["stages"].get(name, {"seconds": None, "reports": 0})
        written = 0
        if written_sql:
            rows = server.rows_or_none(written_sql, db=dest)
            written = int(rows[0][0]) if rows else None
        read = sum(legacy[t] or 0 for t in tables) if tables else \
            (written or 0) + info["reports"]
        seconds = info["seconds"]
        figures.append({
            "stage": name,
            "read": read,
            "written": written,
            "failed": info["reports"],
            "seconds": seconds,
            "rows_per_second": round(read / seconds) if seconds else None,
        })
    return figures, legacy


def fmt(value, width):
    if value is None:
        return "-".rjust(width)
    if isinstance(value, float):
        return ("%.3f" % value).rjust(width)
    return str(value).rjust(width)


def stage_table(figures, with_time):
    head = "  %-16s %10s %10s %8s" % ("stage", "read", "written", "failed")
    if with_time:
        head += " %10s %12s" % ("seconds", "rows/s")
    lines = [head]
    for f in figures:
        line = "  %-16s %s %s %s" % (f["stage"], fmt(f["read"], 10), fmt(f["written"], 10),
                                     fmt(f["failed"], 8))
        if with_time:
            line += " %s %s" % (fmt(f["seconds"], 10), fmt(f["rows_per_second"], 12))
        lines.append(line)
    return "\n".join(lines)


def parse_time_v(path):
    """Wall seconds, user and system seconds and peak resident memory from /usr/bin/time -v."""
    facts = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            key, _, value = line.strip().rpartition(": ")
            if key.startswith("Elapsed (wall clock) time"):
                parts = [float(p) for p in value.split(":")]
                secs = 0.0
                for p in parts:
                    secs = secs * 60 + p
                facts["wall_seconds"] = round(secs, 3)
            elif key == "User time (seconds)":
                facts["user_seconds"] = float(value)
            elif key == "System time (seconds)":
                facts["system_seconds"] = float(value)
            elif key == "Maximum resident set size (kbytes)":
                facts["peak_rss_kb"] = int(value)
            elif key == "Exit status":
                facts["exit_status"] = int(value)
    return facts


def machine():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem_kb = None
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    mem_kb = int(line.split()[1])
    except OSError:
        pass
    return {"cpu": model, "cores": os.cpu_count(), "memory_gb": round(mem_kb / 1048576, 1)
            if mem_kb else None, "os": platform.platform()}


def cmd_stages(args):
    json.dump(parse_stderr(args.stderr), sys.stdout, indent=2)
    print()


def cmd_demo(args, client):
    server = Server(client)
    info = parse_stderr(args.stderr)
    figures, legacy = stage_figures(server, args.dest, info)
    dest_counts = server.counts(["%s.%s" % (args.dest, t) for t in DESTINATION_TABLES])
    accounts = server.rows_or_none(
        "SELECT userId, email, companyId FROM users WHERE userId IN %s "
        "ORDER BY FIELD(userId, 'superAdmin', 'slaveAdmin', 'guest')" % BUILTIN_USERS,
        db=args.dest)
    translations = []
    for kind in ("companyId", "contractId", "batchId", "bId", "lkId"):
        translations += server.rows_or_none(
            "SELECT type, old, new FROM importlog WHERE type = '%s' "
            "ORDER BY CAST(old AS SIGNED) LIMIT 2" % kind, db=args.dest)

    out = []
    out.append("")
    out.append("Demo pass: importer exit status %s, stages took %s s" % (
        args.status, fmt(info["stage_seconds"], 0).strip()))
    out.append("")
    out.append("Legacy rows loaded: %d in %d tables (planted bad rows: see %s)" % (
        sum(v or 0 for v in legacy.values()), len(legacy), args.manifest or "manifest.json"))
    out.append("")
    out.append("Per stage: legacy rows read, destination rows written (built-in records not "
               "counted), rows reported as failed on standard error:")
    out.append(stage_table(figures, with_time=False))
    out.append("")
    out.append("Rows per destination table in `%s`:" % args.dest)
    for t in DESTINATION_TABLES:
        out.append("  %-16s %s" % (t, fmt(dest_counts["%s.%s" % (args.dest, t)], 8)))
    out.append("")
    out.append("Built-in accounts (userId, email, companyId):")
    for row in accounts:
        out.append("  %-12s %-32s %s" % tuple(row))
    out.append("")
    out.append("A few translated identifiers from importlog (type, legacy id -> new id):")
    for kind, old, new in translations:
        out.append("  %-10s %8s -> %s" % (kind, old, new))
    out.append("")
    for label, path in args.file or []:
        out.append("%-26s %s" % (label + ":", path))
    print("\n".join(out))

    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"status": args.status, "stages": figures, "legacy": legacy,
                       "destination": {t: dest_counts["%s.%s" % (args.dest, t)]
                                       for t in DESTINATION_TABLES},
                       "builtin_accounts": accounts, "translations": translations,
                       "stderr": info}, f, indent=2, ensure_ascii=False)
            f.write("\n")


def cmd_bench(args, client):
    server = Server(client)
    info = parse_stderr(args.stderr)
    figures, legacy = stage_figures(server, args.dest, info)
    timing = parse_time_v(args.time)
    copied = server.counts(LEGACY_TABLES, db_prefix=args.copy_prefix)
    legacy_rows = sum(v or 0 for v in legacy.values())
    copied_rows = sum(v or 0 for v in copied.values())
    wall = timing.get("wall_seconds")
    manifest = {}
    if args.manifest:
        with open(args.manifest, encoding="utf-8") as f:
            manifest = json.load(f)
    result = {
        "n": args.n,
        "machine": machine(),
        "legacy_rows": legacy_rows,
        "legacy_tables": legacy,
        "bad_share": manifest.get("bad_share"),
        "generate_seconds": manifest.get("generate_seconds"),
        "load_seconds": manifest.get("load_seconds"),
        "baseline": {
            "what": "mariadb-dump zorvatMaster telecom_dev --databases | mariadb, into "
                    "databases renamed with the prefix " + args.copy_prefix,
            "seconds": args.baseline_seconds,
            "rows": copied_rows,
            "rows_per_second": round(copied_rows / args.baseline_seconds)
            if args.baseline_seconds else None,
        },
        "importer": {
            "exit_status": args.status,
            "wall_seconds": wall,
            "user_seconds": timing.get("user_seconds"),
            "system_seconds": timing.get("system_seconds"),
            "peak_rss_kb": timing.get("peak_rss_kb"),
            "setup_seconds": info["setup_seconds"],
            "stage_seconds": info["stage_seconds"],
            "rows_per_second": round(legacy_rows / wall) if wall else None,
            "rows_written": sum(f["written"] or 0 for f in figures),
            "rows_failed": sum(f["failed"] for f in figures),
        },
        "ratio_importer_to_baseline": round(wall / args.baseline_seconds, 2)
        if wall and args.baseline_seconds else None,
        "stages": figures,
        "stderr": info,
    }
    out = [""]
    out.append("Benchmark, N = %d radio modems, %d legacy rows (%s, %s cores)" % (
        args.n, legacy_rows, result["machine"]["cpu"], result["machine"]["cores"]))
    out.append("")
    out.append(stage_table(figures, with_time=True))
    out.append("")
    imp = result["importer"]
    base = result["baseline"]
    out.append("importer:  %s s before the first stage (drop, create, seed), %s s in the stages"
               % (fmt(info["setup_seconds"], 0).strip(), fmt(info["stage_seconds"], 0).strip()))
    out.append("importer:  %s s wall (exit status %s), %s rows/s over all legacy rows, peak "
               "resident memory %s MB" % (
                   fmt(wall, 0).strip(), args.status, fmt(imp["rows_per_second"], 0).strip(),
                   ("%.1f" % (imp["peak_rss_kb"] / 1024)) if imp.get("peak_rss_kb") else "-"))
    out.append("baseline:  %s s for mariadb-dump | mariadb, %d rows copied, %s rows/s" % (
        fmt(base["seconds"], 0).strip(), copied_rows, fmt(base["rows_per_second"], 0).strip()))
    out.append("ratio importer / baseline: %s" % fmt(result["ratio_importer_to_baseline"],
                                                     0).strip())
    out.append("figures written to %s" % args.json)
    print("\n".join(out))
    with open(args.json, "w", encoding="utf-8") as f:
        json.dump(result, f, indent=2, ensure_ascii=False)
        f.write("\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = p.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("stages")
    s.add_argument("stderr")
    for name in ("demo", "bench"):
        s = sub.add_parser(name)
        s.add_argument("--stderr", required=True, help="the importer's captured standard error")
        s.add_argument("--dest", required=True, help="destination database name")
        s.add_argument("--status", type=int, default=0, help="the importer's exit status")
        s.add_argument("--manifest", help="manifest.json of the generated data")
        s.add_argument("--json", help="where to write the figures as JSON")
        s.add_argument("client", nargs=argparse.REMAINDER)
        if name == "demo":
            s.add_argument("--file", nargs=2, action="append", metavar=("LABEL", "PATH"))
        else:
            s.add_argument("--n", type=int, required=True)
            s.add_argument("--time", required=True, help="output of /usr/bin/time -v")
            s.add_argument("--baseline-seconds", type=float, required=True)
            s.add_argument("--copy-prefix", required=True)
    args = p.parse_args()
    if args.cmd == "stages":
        return cmd_stages(args)
    client = args.client[1:] if args.client[:1] == ["--"] else args.client
    if not client:
        p.error("the client command is missing (after --)")
    if args.cmd == "demo":
        return cmd_demo(args, client)
    if not args.json:
        p.error("--json is required")
    return cmd_bench(args, client)


if __name__ == "__main__":
    main()

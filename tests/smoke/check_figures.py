#!/usr/bin/env python3
"""Checks the figures of the demo and benchmark smoke runs against the generated data.

usage: check_figures.py DIR   (DIR holds demo/ and bench/ work directories and results.json)
Every mismatch is listed; the exit status is 1 when there is any.
"""

import json
import os
import sys

# Legacy tables whose row count is a stage's rows read.
READ_FROM = {
    "activity": "zorvatMaster.last_states",
    "companies": "telecom_dev.contractors",
    "users": "zorvatMaster.accounts",
    "contracts": "telecom_dev.contracts",
    "batches": "telecom_dev.batches",
    "stations": "telecom_dev.stations",
    "stationsCompany": "telecom_dev.stations_contractors_rel",
    "userCompany": "telecom_dev.contractors_users_rel",
    "claims": "zorvatMaster.account_claims",
    "modemsKeys": "telecom_dev.modems_keys",
    "modems": "telecom_dev.radiomodems",
    "modemCompany": "telecom_dev.contractors_radiomodems_rel",
}
STAGE_ORDER = ["activity", "companies", "users", "contracts", "batches", "stations",
               "stationsCompany", "userCompany", "claims", "modemsKeys", "modems", "modemCompany",
               "logImport"]

problems = []


def check(ok, what):
    if not ok:
        problems.append(what)


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def check_stages(label, stages, manifest, stderr_info):
    names = [s["stage"] for s in stages]
    check(names == STAGE_ORDER, "%s: stages %s" % (label, names))
    by_name = {s["stage"]: s for s in stages}
    for name, table in READ_FROM.items():
        s = by_name.get(name, {})
        check(s.get("read") == manifest["rows"][table],
              "%s: %s read %s, generated %s" % (label, name, s.get("read"),
                                                manifest["rows"][table]))
    # Every planted bad row that the importer must report is reported.
    for name, least in manifest["min_reports"].items():
        failed = by_name.get(name, {}).get("failed")
        check(failed is not None and failed >= least,
              "%s: %s reported %s failures, planted rows cause at least %d"
              % (label, name, failed, least))
    # Every in-range modem is created, those of refused batches in the batch "delete".
    check(by_name["modems"]["written"] == manifest["modems_in_range"],
          "%s: %s modems written, %d in range" % (label, by_name["modems"]["written"],
                                                   manifest["modems_in_range"]))
    # One translation per legacy id of every map, written or reported.
    log = by_name["logImport"]
    check(log["written"] is not None and log["written"] + log["failed"] == manifest["translations"],
          "%s: importlog %s written + %s failed, expected %d translations"
          % (label, log["written"], log["failed"], manifest["translations"]))
    for name in STAGE_ORDER:
        s = by_name.get(name, {})
        # Claims write one role per user and company, so they may outnumber the rows read.
        if s.get("written") is not None and name not in ("logImport", "claims"):
            check(s["written"] <= s["read"],
                  "%s: %s wrote %s rows from %s read" % (label, name, s["written"], s["read"]))
    check(stderr_info["finished"], "%s: no Finished banner on standard error" % label)
    check(stderr_info["lines_before_first_banner"] == 0,
          "%s: %d lines on standard error before the first banner"
          % (label, stderr_info["lines_before_first_banner"]))
    # The importer's own end-of-pass summary, once present, must tell the same story.
    summary = stderr_info.get("pass_summary") or {}
    if summary:
        for name in STAGE_ORDER:
            mine, theirs = by_name[name], summary.get(name)
            check(theirs is not None, "%s: pass summary lacks %s" % (label, name))
            if theirs is None:
                continue
            for key in ("read", "written", "failed"):
                check(theirs[key] == mine[key],
                      "%s: pass summary %s %s = %s, counted %s"
                      % (label, name, key, theirs[key], mine[key]))


def main():
    base = sys.argv[1]
    demo = load(os.path.join(base, "demo", "summary.json"))
    demo_manifest = load(os.path.join(base, "demo", "data", "manifest.json"))
    check(demo["status"] == 0, "demo: importer exit status %s" % demo["status"])
    check_stages("demo", demo["stages"], demo_manifest, demo["stderr"])
    accounts = {row[0]: row for row in demo["builtin_accounts"]}
    check(sorted(accounts) == ["guest", "slaveAdmin", "superAdmin"],
          "demo: built-in accounts %s" % sorted(accounts))
    # The logins come out of the encrypted legacy account file the demo wrote.
    check(accounts.get("slaveAdmin", [None, None])[1] == "admin@demo.example",
          "demo: slaveAdmin e-mail %s" % accounts.get("slaveAdmin"))
    check(accounts.get("guest", [None, None])[1] == "guest@demo.example",
          "demo: guest e-mail %s" % accounts.get("guest"))
    for table in ("companies", "users", "usercompany", "contracts", "batches", "claims", "modems",
                  "stations", "modemcompany", "stationcompany", "importlog", "info"):
        check((demo["destination"].get(table) or 0) > 0,
              "demo: destination table %s has %s rows" % (table, demo["destination"].get(table)))
    kinds = {t for t, _, _ in demo["translations"]}
    check(kinds == {"companyId", "contractId", "batchId", "bId", "lkId"},
          "demo: translated id kinds %s" % sorted(kinds))
    with open(os.path.join(base, "demo.out"), encoding="utf-8") as f:
        text = f.read()
    for heading in ("Per stage", "Rows per destination table", "Built-in accounts",
                    "translated identifiers", "log file:", "standard error capture:"):
        check(heading in text, "demo output lacks %r" % heading)
    check("$2" not in text, "demo output shows something like a password hash")

    bench = load(os.path.join(base, "results.json"))
    bench_manifest = load(os.path.join(base, "bench", "data", "manifest.json"))
    check(bench["n"] == 300, "bench: n %s" % bench["n"])
    check(bench["importer"]["exit_status"] == 0,
          "bench: importer exit status %s" % bench["importer"]["exit_status"])
    check(bench["legacy_rows"] == sum(bench_manifest["rows"].values()),
          "bench: %s legacy rows, generated %d" % (bench["legacy_rows"],
                                                   sum(bench_manifest["rows"].values())))
    check(bench["baseline"]["rows"] == bench["legacy_rows"],
          "bench: the baseline copied %s of %s rows" % (bench["baseline"]["rows"],
                                                       bench["legacy_rows"]))
    for key in ("seconds",):
        check(isinstance(bench["baseline"][key], (int, float)) and bench["baseline"][key] > 0,
              "bench: baseline %s = %s" % (key, bench["baseline"][key]))
    for key in ("wall_seconds", "peak_rss_kb", "stage_seconds", "rows_per_second"):
        value = bench["importer"].get(key)
        check(isinstance(value, (int, float)) and value > 0, "bench: importer %s = %s"
              % (key, value))
    check(isinstance(bench["ratio_importer_to_baseline"], (int, float)),
          "bench: ratio %s" % bench["ratio_importer_to_baseline"])
    for s in bench["stages"]:
        check(isinstance(s["seconds"], (int, float)) and s["seconds"] >= 0,
              "bench: stage %s seconds %s" % (s["stage"], s["seconds"]))
    check_stages("bench", bench["stages"], bench_manifest, bench["stderr"])

    if problems:
        print("smoke test found %d problems:" % len(problems))
        for p in problems:
            print("  " + p)
        sys.exit(1)
    print("figures agree with the generated data")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Generates a legacy radio-modem platform of any size and loads it into a MariaDB server.

The size is the number of radio modems N; the other tables follow in proportion (defaults, each
with a floor so that small samples still have every kind of row):

    contractors  N/2000     accounts  N/500     contracts  N/1000     batches  N/200
    stations     N/100      modem keys  one per modem      modem relations  about N/2
    telecom users ~ one per account, user relations ~1.2 per account, station relations
    ~ stations/2, account claims ~1.5 per account, last_states ~2 per account.

Every table gets a small, stated share of bad rows (--bad-share, default 0.5 % of the table's
rows for each kind, at least one row per kind): the kinds are listed in BAD_KINDS below and in
the manifest. Good rows only refer to good rows, so every failure the importer reports comes from
a planted bad row; manifest.json states, per stage, how many reports the planted rows cause at
least (`min_reports`).

Rows are streamed to tab-separated files (the LOAD DATA default format: \\N is NULL) in one pass
with a few small in-memory sets, so N = 5,000,000 takes well under a minute of generation and
little memory. The output is deterministic for a given seed and set of counts.

With a client command after "--" (e.g. `-- mariadb --no-defaults -h127.0.0.1 -P3306 -uroot`)
the script also loads the legacy schema (--schema) and the files through LOAD DATA LOCAL INFILE
and checks every table's row count afterwards.
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import random
import subprocess
import sys
import time

MODEM_FIRST = 7000001
MODEM_LAST = 11999999

# Kind of bad row -> (legacy table, stage that reports it, reports caused per planted row).
# Zero reports: the importer transforms or skips the row silently (still worth having).
BAD_KINDS = {
    "contractor_quotes_in_names": ("telecom_dev.contractors", "companies", 0),
    "contractor_fullname_only_quotes": ("telecom_dev.contractors", "companies", 0),
    "contractor_unknown_timezone": ("telecom_dev.contractors", "companies", 0),
    "contractor_duplicate_apikey": ("telecom_dev.contractors", "companies", 1),
    "account_null_b_id": ("zorvatMaster.accounts", "users", 1),
    "account_duplicate_email": ("zorvatMaster.accounts", "users", 1),
    "account_of_refused_contractor": ("zorvatMaster.accounts", "users", 1),
    # Such an account gets an empty company, which the users repository's Copy turns into
    # "default", so it is not counted in min_reports.
    "account_of_unknown_contractor": ("zorvatMaster.accounts", "users", 0),
    "account_inactive": ("zorvatMaster.accounts", "users", 0),
    "account_empty_id": ("zorvatMaster.accounts", "logImport", 2),
    "telecom_user_null_contractor": ("telecom_dev.user", "users", 0),
    "contract_by_refused_account": ("telecom_dev.contracts", "contracts", 1),
    "contract_null_references": ("telecom_dev.contracts", "contracts", 0),
    "batch_unknown_contract": ("telecom_dev.batches", "batches", 1),
    "batch_null_contract": ("telecom_dev.batches", "batches", 1),
    "batch_null_latitude": ("telecom_dev.batches", "batches", 1),
    "batch_quote_in_comment": ("telecom_dev.batches", "batches", 0),
    "station_id_zero": ("telecom_dev.stations", "stations", 1),
    "station_quotes_in_texts": ("telecom_dev.stations", "stations", 0),
    "station_rel_unknown_contractor": ("telecom_dev.stations_contractors_rel", "stationsCompany", 1),
    "station_rel_unknown_station": ("telecom_dev.stations_contractors_rel", "stationsCompany", 1),
    "station_rel_duplicate": ("telecom_dev.stations_contractors_rel", "stationsCompany", 1),
    "user_rel_unknown_user": ("telecom_dev.contractors_users_rel", "userCompany", 1),
    "user_rel_unknown_contractor": ("telecom_dev.contractors_users_rel", "userCompany", 1),
    "user_rel_duplicate": ("telecom_dev.contractors_users_rel", "userCompany", 1),
    "claims_invalid_json": ("zorvatMaster.account_claims", "claims", 0),
    "claims_unknown_account": ("zorvatMaster.account_claims", "claims", 0),
    "last_state_null_date": ("zorvatMaster.last_states", "activity", 0),
    "key_null_modem_id": ("telecom_dev.modems_keys", "modemsKeys", 1),
    "key_null_key": ("telecom_dev.modems_keys", "modemsKeys", 1),
    "key_short": ("telecom_dev.modems_keys", "modemsKeys", 0),
    "key_not_hex": ("telecom_dev.modems_keys", "modemsKeys", 0),
    "modem_out_of_range": ("telecom_dev.radiomodems", "modems", 0),
    "modem_null_denomination": ("telecom_dev.radiomodems", "modems", 1),
    "modem_in_refused_batch": ("telecom_dev.radiomodems", "modems", 1),
    "modem_unknown_batch": ("telecom_dev.radiomodems", "modems", 0),
    "modem_null_batch": ("telecom_dev.radiomodems", "modems", 0),
    "modem_rel_unknown_modem": ("telecom_dev.contractors_radiomodems_rel", "modemCompany", 1),
    "modem_rel_unknown_contractor": ("telecom_dev.contractors_radiomodems_rel", "modemCompany", 1),
    "modem_rel_duplicate": ("telecom_dev.contractors_radiomodems_rel", "modemCompany", 1),
}

# Column lists of the files, in file order (the schema is tests/fixtures/legacy_schema.sql).
COLUMNS = {
    "zorvatMaster.last_states": ["id", "entity_uid", "date_update"],
    "zorvatMaster.accounts": [
        "account_id", "headEmail", "passwdHash", "lastName", "firstName", "middleName",
        "emailConfirmed", "phone", "phoneConfirmed", "location", "language", "createdTS",
        "confirmTS", "birthday", "b_id", "lk_id", "activity"],
    "zorvatMaster.account_claims": [
        "id", "account_id", "nameService", "claims", "access", "fromAccount_id", "confirmTS"],
    "telecom_dev.contractors": [
        "id", "shortName", "fullName", "docsAddress", "factAddress", "docsPhone", "factPhone",
        "inn", "kpp", "operatingAccount", "rcbic", "correspondentAccount", "bankName", "ogrn",
        "ceoName", "timezone_id", "apikey", "isFactory"],
    "telecom_dev.user": ["user_id", "contractor_id"],
    "telecom_dev.contractors_users_rel": ["id", "user_id", "contractor_id"],
    "telecom_dev.contracts": [
        "id", "comment", "number", "partner_id", "creator_id", "gotdate", "contractor_id"],
    "telecom_dev.batches": [
        "id", "contract_id", "comment", "description", "gotdate", "document", "sender",
        "receiver", "latitude", "longitude", "device", "warehouse"],
    "telecom_dev.stations": [
        "id", "bstype", "latitude", "longitude", "comment", "configuration", "address",
        "date_add", "softWare", "hardWare"],
    "telecom_dev.stations_contractors_rel": ["id", "station_id", "contractor_id"],
    "telecom_dev.modems_keys": ["id", "modem_id", "key"],
    "telecom_dev.radiomodems": ["id", "batch_id", "denomination_id"],
    "telecom_dev.contractors_radiomodems_rel": ["id", "contractor_id", "radiomodem_id"],
}

NULL = "\\N"
TIMEZONES = [1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
             26, 27, 28, 29]
UNKNOWN_TIMEZONES = [0, 5, 9, 15, 30, 99]
LAST_NAMES = ["Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Волков", "Орлов",
              "Морозов", "Лебедев", "Novak", "Schmidt", "Garcia", "Kowalski"]
FIRST_NAMES = ["Алексей", "Мария", "Иван", "Ольга", "Дмитрий", "Анна", "Сергей", "Елена",
               "Павел", "Наталья", "Jan", "Anna", "Luis", "Eva"]
MIDDLE_NAMES = ["Алексеевич", "Ивановна", "Петрович", "Сергеевна", "", ""]
CITIES = ["Москва", "Санкт-Петербург", "Екатеринбург", "Новосибирск", "Казань", "Владивосток",
          "Tbilisi", "Almaty"]
COMPANY_WORDS = ["Радиосеть", "Телеметрия", "Энергоучёт", "Водоканал", "Теплосбыт", "Связь",
                 "Автоматика", "Метрология", "Gridline", "Nordlink"]
FORMS = ["ООО", "АО", "ПАО", "ИП", "МУП"]
DENOMINATIONS = ["РМ-433", "РМ-868", "РМ-868 Pro", "Zorvat M2", "Zorvat M3-LR", "LoRa-Node 1.2",
                 "ИСУ-01"]
BS_TYPES = ["BS-4", "BS-8", "BS-8M", "Outdoor-16"]
CLAIM_PROFILES = [
    # (weight, {service: claims})
    (30, {"lk": ["customer"]}),
    (15, {"lk": ["viewer"]}),
    (8, {"lk": ["integrator"]}),
    (3, {"lk": ["integrator", "admin"], "b": ["admin"]}),
    (5, {"lk": ["operator"]}),
    (10, {"lk": ["adjuster"]}),
    (4, {"auth": ["admin"], "b": ["admin"]}),
    (5, {"lk": ["admin"]}),
    (5, {"b": ["dl-sender"]}),
    (3, {"b": ["admin"]}),
    (2, {"lk": ["viewer"], "b": ["admin"]}),
    (10, {}),
]


def esc(text):
    """A text value in the LOAD DATA default format."""
    if text is None:
        return NULL
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def num(value):
    return NULL if value is None else str(value)


def day_text(days):
    return (datetime.date(1970, 1, 1) + datetime.timedelta(days=days)).isoformat()


class Table:
    """A tab-separated file written in chunks, with its row count."""

    def __init__(self, out_dir, name):
        self.name = name
        self.path = os.path.join(out_dir, name + ".tsv")
        self.file = open(self.path, "w", encoding="utf-8", newline="\n")
        self.buf = []
        self.rows = 0

    def add(self, *fields):
        self.buf.append("\t".join(fields))
        self.rows += 1
        if len(self.buf) >= 20000:
            self.flush()

    def flush(self):
        if self.buf:
            self.file.write("\n".join(self.buf))
            self.file.write("\n")
            self.buf = []

    def close(self):
        self.flush()
        self.file.close()


class Generator:
    def __init__(self, args):
        self.args = args
        self.seed = args.seed
        self.share = args.bad_share
        n = args.modems
        self.n = n
        self.counts = {
            "contractors": args.companies or max(10, n // 2000),
            "accounts": args.accounts or max(20, n // 500),
            "contracts": args.contracts or max(5, n // 1000),
            "batches": args.batches or max(10, n // 200),
            "stations": args.stations or max(10, n // 100),
        }
        self.planted = {kind: 0 for kind in BAD_KINDS}
        self.tables = {}
        self.extra = {}  # facts for the manifest

    def rng(self, table):
        return random.Random("%s:%s" % (self.seed, table))

    def bad_count(self, rows):
        return max(1, int(round(rows * self.share)))

    def plant(self, rng, rows, kinds, first=0, caps=None):
        """Chooses distinct row positions in [first, rows) for each kind; returns pos -> kind."""
        caps = caps or {}
        want = [(k, min(self.bad_count(rows - first), caps.get(k, rows))) for k in kinds]
        total = sum(c for _, c in want)
        if total > rows - first:
            raise SystemExit("table too small for its bad rows: %d rows, %d bad" % (rows, total))
        positions = rng.sample(range(first, rows), total)
        chosen = {}
        i = 0
        for kind, c in want:
            for p in positions[i:i + c]:
                chosen[p] = kind
            i += c
            self.planted[kind] += c
        return chosen

    def open(self, name):
        t = Table(self.args.out, name)
        self.tables[name] = t
        return t

    # ---- companies -------------------------------------------------------------------------

    def contractors(self):
        rng = self.rng("contractors")
        count = self.counts["contractors"]
        t = self.open("telecom_dev.contractors")
        bad = self.plant(rng, count, [
            "contractor_quotes_in_names", "contractor_fullname_only_quotes",
            "contractor_unknown_timezone", "contractor_duplicate_apikey"], first=1)
        self.refused_contractors = set()
        self.good_contractors = []
        last_key = None
        for i in range(count):
            cid = i + 1
            kind = bad.get(i)
            word = COMPANY_WORDS[i % len(COMPANY_WORDS)]
            form = FORMS[rng.randrange(len(FORMS))]
            short = "%s %s-%d" % (form, word, cid)
            full = "%s %s %s-%d" % ("Общество с ограниченной ответственностью" if form == "ООО"
                                    else form, word, word, cid)
            tz = TIMEZONES[rng.randrange(len(TIMEZONES))]
            apikey = None
            if i == 0 or rng.random() < 0.3:  # the first one has a key that a bad row repeats
                apikey = "%064x" % rng.getrandbits(256)
            if kind == "contractor_quotes_in_names":
                short = '%s "%s-%d"' % (form, word, cid)
                full = "%s «%s» 'O'Brien & Co' \"%d\"" % (form, word, cid)
            elif kind == "contractor_fullname_only_quotes":
                full = "'\"'\"''"
            elif kind == "contractor_unknown_timezone":
                tz = UNKNOWN_TIMEZONES[rng.randrange(len(UNKNOWN_TIMEZONES))]
            elif kind == "contractor_duplicate_apikey":
                apikey = last_key
                self.refused_contractors.add(cid)
            if kind != "contractor_duplicate_apikey":
                self.good_contractors.append(cid)
            if apikey is not None and kind != "contractor_duplicate_apikey":
                last_key = apikey
            if kind == "contractor_duplicate_apikey" and apikey is None:
                raise SystemExit("internal: no earlier api key to repeat")
            inn = "%010d" % rng.randrange(10 ** 10)
            t.add(str(cid), esc(short), esc(full),
                  esc("%s, ул. Ленина, д. %d" % (CITIES[i % len(CITIES)], 1 + i % 200)),
                  esc("%s, пр. Мира, д. %d" % (CITIES[(i + 3) % len(CITIES)], 1 + i % 150)),
                  "+7 495 %07d" % rng.randrange(10 ** 7), "+7 495 %07d" % rng.randrange(10 ** 7),
                  inn, "%09d" % rng.randrange(10 ** 9), "4070281%013d" % rng.randrange(10 ** 13),
                  "04452%04d" % rng.randrange(10 ** 4), "3010181%013d" % rng.randrange(10 ** 13),
                  esc("Банк %s" % COMPANY_WORDS[rng.randrange(len(COMPANY_WORDS))]),
                  "1%012d" % rng.randrange(10 ** 12),
                  esc("%s %s" % (LAST_NAMES[rng.randrange(len(LAST_NAMES))],
                                 FIRST_NAMES[rng.randrange(len(FIRST_NAMES))])),
                  str(tz), num(apikey), "1" if rng.random() < 0.05 else "0")
        t.close()

    def good_contractor(self, rng):
        return self.good_contractors[rng.randrange(len(self.good_contractors))]

    def unknown_contractor(self, i):
        return self.counts["contractors"] + 100000 + i

    # ---- accounts ----------------------------------------------------------------------------

    def accounts(self):
        rng = self.rng("accounts")
        count = self.counts["accounts"]
        t = self.open("zorvatMaster.accounts")
        users = self.open("telecom_dev.user")
        bad = self.plant(rng, count, [
            "account_null_b_id", "account_duplicate_email", "account_of_refused_contractor",
            "account_of_unknown_contractor", "account_inactive", "account_empty_id"],
            first=1, caps={"account_empty_id": 1})
        user_null_contractor = set(rng.sample(range(1, count), min(count - 1,
                                                                       self.bad_count(count))))
        self.good_accounts = []     # (account id, b_id) of accounts that copy cleanly
        self.refused_b_ids = []     # b_ids of accounts whose copy fails
        self.account_ids = []
        last_good_email = None
        # The empty id sorts first; the others are ordered as generated (fixed-width hex).
        order = sorted(range(count), key=lambda i: 0 if bad.get(i) == "account_empty_id" else 1)
        for i in order:
            kind = bad.get(i)
            if kind == "account_empty_id":
                account_id = ""
            else:
                account_id = "%08x-%04x-4%03x-a%03x-%012x" % (
                    i + 1, rng.getrandbits(16), rng.getrandbits(12), rng.getrandbits(12),
                    rng.getrandbits(48))
            b_id = 1000 + i
            lk_id = 500000 + i
            email = "user%d@example.org" % (i + 1) if rng.random() < 0.95 else None
            phone = "+7 9%02d %07d" % (i % 100, i) if rng.random() < 0.7 else None
            activity = 1
            contractor = self.good_contractor(rng)
            if kind == "account_null_b_id":
                b_id = None
            elif kind == "account_duplicate_email":
                email = last_good_email
            elif kind == "account_of_refused_contractor":
                contractor = sorted(self.refused_contractors)[
                    i % len(self.refused_contractors)]
            elif kind == "account_of_unknown_contractor":
                contractor = self.unknown_contractor(i)
            elif kind == "account_inactive":
                activity = 0
            if kind is None or kind == "account_inactive":
                if email is not None:
                    last_good_email = email
                self.good_accounts.append((account_id, b_id))
            elif kind in ("account_duplicate_email", "account_of_refused_contractor"):
                self.refused_b_ids.append(b_id)
            if kind == "account_duplicate_email" and email is None:
                raise SystemExit("internal: no earlier e-mail to repeat")
            if kind != "account_empty_id":
                self.account_ids.append(account_id)
            birthday = None if rng.random() < 0.3 else day_text(rng.randrange(-7000, 12000))
            created = 1262304000 + rng.randrange(400000000)
            t.add(esc(account_id), esc(email), "%032x" % rng.getrandbits(128),
                  esc(LAST_NAMES[rng.randrange(len(LAST_NAMES))]),
                  esc(FIRST_NAMES[rng.randrange(len(FIRST_NAMES))]),
                  esc(MIDDLE_NAMES[rng.randrange(len(MIDDLE_NAMES))]) if rng.random() < 0.9
                  else NULL,
                  "1" if email and rng.random() < 0.8 else "0", esc(phone),
                  "1" if phone and rng.random() < 0.5 else NULL,
                  esc(CITIES[rng.randrange(len(CITIES))]), "ru" if rng.random() < 0.85 else "en",
                  str(created), str(created + rng.randrange(86400)), num(birthday), num(b_id),
                  str(lk_id), str(activity))
            # The telecom user behind the account (b_id), with its main contractor.
            if b_id is not None:
                if i in user_null_contractor and kind is None:
                    users.add(str(b_id), NULL)
                    self.planted["telecom_user_null_contractor"] += 1
                elif kind in ("account_of_refused_contractor", "account_of_unknown_contractor"):
                    users.add(str(b_id), str(contractor))
                elif rng.random() < 0.95:
                    users.add(str(b_id), str(contractor))
        t.close()
        users.close()
        self.extra["first_account_id"] = self.good_accounts[0][0]
        # Distinct legacy b_id and lk_id values (NULL b_id rows file under 0, Part of the users
        # stage): the translation log writes one row per distinct value.
        self.extra["accounts_null_b_id"] = self.planted["account_null_b_id"]

    def good_b_id(self, rng):
        return self.good_accounts[rng.randrange(len(self.good_accounts))][1]

    # ---- activity, claims ----------------------------------------------------------------------

    def last_states(self):
        rng = self.rng("last_states")
        t = self.open("zorvatMaster.last_states")
        row_id = 0
        null_left = self.bad_count(len(self.account_ids) * 2)
        for account_id in self.account_ids:
            for _ in range(rng.randrange(4)):
                row_id += 1
                if null_left and rng.random() < 0.1:
                    null_left -= 1
                    self.planted["last_state_null_date"] += 1
                    date = None
                else:
                    date = "%s %02d:%02d:%02d" % (day_text(16000 + rng.randrange(3000)),
                                                  rng.randrange(24), rng.randrange(60),
                                                  rng.randrange(60))
                t.add(str(row_id), esc(account_id), num(date))
        for i in range(max(1, len(self.account_ids) // 50)):  # entities without an account
            row_id += 1
            t.add(str(row_id), "gone-%d" % i, day_text(17000 + i % 1000) + " 12:00:00")
        t.close()

    def account_claims(self):
        rng = self.rng("account_claims")
        t = self.open("zorvatMaster.account_claims")
        weights = [w for w, _ in CLAIM_PROFILES]
        row_id = 0
        rows = []
        for account_id, _ in self.good_accounts:
            profile = rng.choices(CLAIM_PROFILES, weights)[0][1]
            for service, claims in profile.items():
                rows.append((account_id, service, json.dumps(claims)))
        bad = self.plant(rng, len(rows) + 2, ["claims_invalid_json", "claims_unknown_account"])
        invalid = ['not json', '{"lk": ["admin"]}', '[1, 2]', '["customer"', '']
        for pos in range(len(rows) + 2):
            kind = bad.get(pos)
            if pos < len(rows):
                account_id, service, claims = rows[pos]
            else:
                account_id, service, claims = self.good_accounts[0][0], "lk", '["viewer"]'
            if kind == "claims_invalid_json":
                claims = invalid[pos % len(invalid)]
            elif kind == "claims_unknown_account":
                account_id = "no-such-account-%d" % pos
            elif pos >= len(rows):
                continue  # the two spare positions only serve planted rows
            row_id += 1
            t.add(str(row_id), esc(account_id), service, esc(claims),
                  "rw" if rng.random() < 0.5 else NULL, NULL, str(1500000000 + pos))
        t.close()

    # ---- user relations -------------------------------------------------------------------------

    def user_relations(self):
        rng = self.rng("contractors_users_rel")
        t = self.open("telecom_dev.contractors_users_rel")
        pairs = []
        for _, b_id in self.good_accounts:
            first = self.good_contractor(rng)
            pairs.append((b_id, first))
            if rng.random() < 0.2:
                second = self.good_contractor(rng)
                if second != first:
                    pairs.append((b_id, second))
        planted = ["user_rel_unknown_user", "user_rel_unknown_contractor", "user_rel_duplicate"]
        counts = {k: self.bad_count(len(pairs)) for k in planted}
        row_id = 0
        for b_id, contractor in pairs:
            row_id += 1
            t.add(str(row_id), str(b_id), str(contractor))
        for i in range(counts["user_rel_unknown_user"]):
            row_id += 1
            t.add(str(row_id), str(9000000 + i), str(self.good_contractor(rng)))
        for i in range(counts["user_rel_unknown_contractor"]):
            row_id += 1
            t.add(str(row_id), str(self.good_b_id(rng)), str(self.unknown_contractor(i)))
        for i in range(counts["user_rel_duplicate"]):
            row_id += 1
            b_id, contractor = pairs[i % len(pairs)]
            t.add(str(row_id), str(b_id), str(contractor))
        for k in planted:
            self.planted[k] += counts[k]
        t.close()

    # ---- contracts and batches ------------------------------------------------------------------

    def contracts(self):
        rng = self.rng("contracts")
        count = self.counts["contracts"]
        t = self.open("telecom_dev.contracts")
        bad = self.plant(rng, count, ["contract_by_refused_account", "contract_null_references"])
        self.good_contracts = []
        for i in range(count):
            cid = i + 1
            kind = bad.get(i)
            partner = self.good_b_id(rng)
            creator = self.good_b_id(rng)
            contractor = self.good_contractor(rng)
            gotdate = day_text(15000 + rng.randrange(4000)) if rng.random() < 0.9 else None
            if kind == "contract_by_refused_account":
                creator = self.refused_b_ids[i % len(self.refused_b_ids)]
            elif kind == "contract_null_references":
                partner = creator = contractor = None
            if kind != "contract_by_refused_account":
                self.good_contracts.append(cid)
            t.add(str(cid), esc("Поставка радиомодемов, этап %d" % (1 + i % 7)),
                  esc("Д-%d/%04d" % (2015 + i % 9, cid)), num(partner), num(creator),
                  num(gotdate), num(contractor))
        t.close()

    def batches(self):
        rng = self.rng("batches")
        count = self.counts["batches"]
        t = self.open("telecom_dev.batches")
        bad = self.plant(rng, count, ["batch_unknown_contract", "batch_null_contract",
                                      "batch_null_latitude", "batch_quote_in_comment"])
        self.good_batches = []
        self.refused_batches = []
        for i in range(count):
            bid = i + 1
            kind = bad.get(i)
            contract = self.good_contracts[rng.randrange(len(self.good_contracts))]
            comment = "Партия %d для %s" % (bid, CITIES[i % len(CITIES)])
            lat = "%.6f" % (43 + rng.random() * 25)
            lon = "%.6f" % (30 + rng.random() * 100)
            if kind == "batch_unknown_contract":
                contract = self.counts["contracts"] + 100000 + i
            elif kind == "batch_null_contract":
                contract = None
            elif kind == "batch_null_latitude":
                lat = None
            elif kind == "batch_quote_in_comment":
                comment = "Партия д'Артаньяна %d" % bid
            if kind in ("batch_unknown_contract", "batch_null_contract"):
                self.refused_batches.append(bid)
            else:
                self.good_batches.append(bid)
            gotdate = day_text(15000 + rng.randrange(4000)) if rng.random() < 0.9 else None
            t.add(str(bid), num(contract), esc(comment),
                  esc("%d устройств, \"склад\" №%d" % (50 + i % 500, 1 + i % 9)),
                  num(gotdate), esc("ТН-%06d" % bid),
                  esc("Склад %d" % (1 + i % 9)) if rng.random() < 0.9 else NULL,
                  esc(COMPANY_WORDS[i % len(COMPANY_WORDS)]) if rng.random() < 0.9 else NULL,
                  num(lat), lon, str(rng.randrange(3)) if rng.random() < 0.9 else NULL,
                  str(rng.randrange(2)) if rng.random() < 0.9 else NULL)
        t.close()

    # ---- stations ----------------------------------------------------------------------------

    def stations(self):
        rng = self.rng("stations")
        count = self.counts["stations"]
        t = self.open("telecom_dev.stations")
        bad = self.plant(rng, count, ["station_id_zero", "station_quotes_in_texts"],
                         caps={"station_id_zero": 1})
        # Station 0, when planted, is written first so that the file stays in key order.
        order = sorted(range(count), key=lambda i: 0 if bad.get(i) == "station_id_zero" else 1)
        self.good_stations = []
        for i in order:
            kind = bad.get(i)
            sid = 0 if kind == "station_id_zero" else 1001 + i
            address = "%s, ул. Садовая, %d" % (CITIES[i % len(CITIES)], 1 + i % 90)
            config = "ch=%d;power=%d" % (rng.randrange(16), 10 + rng.randrange(20))
            comment = "" if rng.random() < 0.3 else "Вышка %d" % sid
            if kind == "station_quotes_in_texts":
                address = "%s, ул. 'Садовая', д'%d" % (CITIES[i % len(CITIES)], 1 + i % 90)
                config = "name='bs%d';mode='auto'" % sid
            if kind != "station_id_zero":
                self.good_stations.append(sid)
            lat = "%.6f" % (43 + rng.random() * 25) if rng.random() < 0.95 else None
            lon = "%.6f" % (30 + rng.random() * 100) if lat else None
            date = "%s 10:00:00" % day_text(15000 + rng.randrange(4000)) \
                if rng.random() < 0.9 else None
            t.add(str(sid), BS_TYPES[rng.randrange(len(BS_TYPES))], num(lat), num(lon),
                  esc(comment), esc(config), esc(address), num(date),
                  "fw-%d.%d" % (1 + rng.randrange(3), rng.randrange(10)) if rng.random() < 0.8
                  else "", "hw-rev%d" % rng.randrange(5) if rng.random() < 0.8 else "")
        t.close()

    def station_relations(self):
        rng = self.rng("stations_contractors_rel")
        t = self.open("telecom_dev.stations_contractors_rel")
        pairs = [(sid, self.good_contractor(rng)) for k, sid in enumerate(self.good_stations)
                 if k % 2 == 0]
        planted = ["station_rel_unknown_contractor", "station_rel_unknown_station",
                   "station_rel_duplicate"]
        counts = {k: self.bad_count(len(pairs)) for k in planted}
        row_id = 0
        for sid, contractor in pairs:
            row_id += 1
            t.add(str(row_id), str(sid), str(contractor))
        for i in range(counts["station_rel_unknown_contractor"]):
            row_id += 1
            t.add(str(row_id), str(pairs[i % len(pairs)][0]), str(self.unknown_contractor(i)))
        for i in range(counts["station_rel_unknown_station"]):
            row_id += 1
            t.add(str(row_id), str(900000 + i), str(self.good_contractor(rng)))
        for i in range(counts["station_rel_duplicate"]):
            row_id += 1
            sid, contractor = pairs[i % len(pairs)]
            t.add(str(row_id), str(sid), str(contractor))
        for k in planted:
            self.planted[k] += counts[k]
        t.close()

    # ---- modems, keys, modem relations ----------------------------------------------------------

    def modems(self):
        rng = self.rng("radiomodems")
        krng = self.rng("modems_keys")
        n = self.n
        out = self.bad_count(n) if n > 2 else 0
        low = out // 2 + out % 2
        high = out // 2
        inside = n - low - high
        if inside > MODEM_LAST - MODEM_FIRST + 1:
            raise SystemExit("at most %d modems fit the modem range" %
                             (MODEM_LAST - MODEM_FIRST + 1 + out))
        if inside < 1:
            raise SystemExit("need at least one modem in range")
        self.planted["modem_out_of_range"] += low + high
        bad = self.plant(rng, low + inside, [
            "modem_null_denomination", "modem_in_refused_batch", "modem_unknown_batch",
            "modem_null_batch"], first=low)
        kbad = self.plant(krng, n, ["key_null_modem_id", "key_null_key", "key_short",
                                    "key_not_hex"])
        radiomodems = self.open("telecom_dev.radiomodems")
        keys = self.open("telecom_dev.modems_keys")
        rels = self.open("telecom_dev.contractors_radiomodems_rel")
        span = MODEM_LAST - MODEM_FIRST
        good_batches = self.good_batches
        nb = len(good_batches)
        good_contractors = self.good_contractors
        nc = len(good_contractors)
        denominations = DENOMINATIONS
        nd = len(denominations)
        random_ = rng.random
        bits = krng.getrandbits
        rel_id = 0
        first_pairs = []
        out_of_range_ids = []
        rels_out_of_range = 0
        for j in range(n):
            if j < low:
                mid = MODEM_FIRST - low + j        # ..., 6999999, 7000000
                out_of_range_ids.append(mid)
            elif j < low + inside:
                k = j - low
                mid = MODEM_FIRST + (k * span) // (inside - 1) if inside > 1 else MODEM_FIRST
            else:
                mid = MODEM_LAST + 1 + (j - low - inside)   # 12000000, ...
                out_of_range_ids.append(mid)
            batch = good_batches[int(random_() * nb)]
            denomination = denominations[int(random_() * nd)]
            kind = bad.get(j)
            if kind is not None:
                if kind == "modem_null_denomination":
                    denomination = None
                elif kind == "modem_in_refused_batch":
                    batch = self.refused_batches[j % len(self.refused_batches)]
                elif kind == "modem_unknown_batch":
                    batch = self.counts["batches"] + 100000 + j
                else:
                    batch = None
                radiomodems.add(str(mid), num(batch), esc(denomination))
            else:
                radiomodems.add(str(mid), str(batch), denomination)
            kkind = kbad.get(j)
            if kkind is None:
                keys.add(str(j + 1), str(mid), "%032x" % bits(128))
            elif kkind == "key_null_modem_id":
                keys.add(str(j + 1), NULL, "%032x" % bits(128))
            elif kkind == "key_null_key":
                keys.add(str(j + 1), str(mid), NULL)
            elif kkind == "key_short":
                keys.add(str(j + 1), str(mid), "%03x" % bits(12))
            else:
                keys.add(str(j + 1), str(mid), "zz%030x" % bits(120))
            if j % 2 == 0:
                rel_id += 1
                contractor = good_contractors[int(random_() * nc)]
                rels.add(str(rel_id), str(contractor), str(mid))
                if low <= j < low + inside:
                    if len(first_pairs) < 100000:
                        first_pairs.append((contractor, mid))
                else:
                    rels_out_of_range += 1
        if not first_pairs:
            first_pairs.append((good_contractors[0], MODEM_FIRST))
        # A relation of a modem that is not imported is refused like one of an unknown modem.
        self.planted["modem_rel_unknown_modem"] += rels_out_of_range
        planted = ["modem_rel_unknown_modem", "modem_rel_unknown_contractor",
                   "modem_rel_duplicate"]
        counts = {k: self.bad_count(rel_id) for k in planted}
        for i in range(counts["modem_rel_unknown_modem"]):
            rel_id += 1
            rels.add(str(rel_id), str(good_contractors[i % nc]), str(20000000 + i))
        for i in range(counts["modem_rel_unknown_contractor"]):
            rel_id += 1
            rels.add(str(rel_id), str(self.unknown_contractor(i)),
                     str(first_pairs[i % len(first_pairs)][1]))
        for i in range(counts["modem_rel_duplicate"]):
            rel_id += 1
            contractor, mid = first_pairs[i % len(first_pairs)]
            rels.add(str(rel_id), str(contractor), str(mid))
        for k in planted:
            self.planted[k] += counts[k]
        radiomodems.close()
        keys.close()
        rels.close()
        self.extra["modems_in_range"] = inside
        self.extra["modem_out_of_range_ids"] = out_of_range_ids[:4] + out_of_range_ids[-4:]

    # ---- driver ----------------------------------------------------------------------------------

    def run(self):
        self.contractors()
        self.accounts()
        self.last_states()
        self.user_relations()
        self.contracts()
        self.batches()
        self.stations()
        self.station_relations()
        self.account_claims()
        self.modems()

    def manifest(self):
        min_reports = {}
        for kind, (table, stage, reports) in BAD_KINDS.items():
            min_reports[stage] = min_reports.get(stage, 0) + reports * self.planted[kind]
        accounts = self.counts["accounts"]
        null_b = self.planted["account_null_b_id"]
        # One translation per legacy id of each map; accounts whose b_id is NULL all file under
        # b_id 0 and lk_id 0.
        translations = (self.counts["contractors"] + self.counts["contracts"] +
                        self.counts["batches"] + 2 * (accounts - null_b + min(null_b, 1)))
        return {
            "seed": self.seed,
            "translations": translations,
            "modems": self.n,
            "bad_share": self.share,
            "counts": self.counts,
            "rows": {name: t.rows for name, t in sorted(self.tables.items())},
            "bad_rows": {kind: {"table": BAD_KINDS[kind][0], "stage": BAD_KINDS[kind][1],
                                "rows": self.planted[kind],
                                "reports_each": BAD_KINDS[kind][2]}
                         for kind in BAD_KINDS},
            "min_reports": min_reports,
            **self.extra,
        }


def sql_text(value):
    return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'"


def load_statements(gen, name):
    """LOAD DATA of one table, then its warning count (LOCAL turns bad values into warnings;
    a clean generator makes none)."""
    table = gen.tables[name]
    db, tbl = name.split(".")
    cols = ", ".join("`%s`" % c for c in COLUMNS[name])
    return (
        "SET SESSION foreign_key_checks = 0; SET SESSION unique_checks = 0;\n"
        "LOAD DATA LOCAL INFILE %s INTO TABLE `%s`.`%s` CHARACTER SET utf8mb4 "
        "FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (%s);\n"
        "SELECT 'warnings', @@warning_count;\n"
        % (sql_text(os.path.abspath(table.path)), db, tbl, cols))


def run_client(client, script, what):
    proc = subprocess.run(client + ["--local-infile=1", "--batch", "--skip-column-names"],
                          input=script.encode(), stdout=subprocess.PIPE)
    if proc.returncode != 0:
        raise SystemExit("%s failed (client status %d)" % (what, proc.returncode))
    return [line.split("\t") for line in proc.stdout.decode().splitlines()]


def load(gen, schema, client, jobs):
    if schema:
        with open(schema, encoding="utf-8") as f:
            run_client(client, f.read(), "loading the schema")

    def one(name):
        for key, value in run_client(client, load_statements(gen, name), "loading " + name):
            if key == "warnings" and int(value):
                raise SystemExit("loading %s gave %s warnings" % (name, value))

    # The biggest tables first, each on its own connection, a few at a time.
    names = sorted(COLUMNS, key=lambda n: -gen.tables[n].rows)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for future in [pool.submit(one, name) for name in names]:
            future.result()

    counts = " UNION ALL ".join(
        "SELECT '%s', COUNT(*) FROM `%s`.`%s`" % (name, *name.split(".")) for name in COLUMNS)
    loaded = {name: int(count) for name, count in run_client(client, counts, "counting rows")}
    for name, table in gen.tables.items():
        if loaded.get(name) != table.rows:
            raise SystemExit("table %s: %s rows loaded, %d generated" %
                             (name, loaded.get(name), table.rows))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog="Bad-row kinds: " + ", ".join(BAD_KINDS))
    p.add_argument("-n", "--modems", type=int, required=True, help="number of radio modems N")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--bad-share", type=float, default=0.005,
                   help="share of each table's rows for each kind of bad row (default 0.005)")
    p.add_argument("--companies", type=int, help="contractors (default max(10, N/2000))")
    p.add_argument("--accounts", type=int, help="accounts (default max(20, N/500))")
    p.add_argument("--contracts", type=int, help="contracts (default max(5, N/1000))")
    p.add_argument("--batches", type=int, help="batches (default max(10, N/200))")
    p.add_argument("--stations", type=int, help="stations (default max(10, N/100))")
    p.add_argument("--out", required=True, help="directory for the files and manifest.json")
    p.add_argument("--schema", help="SQL file run before loading (the legacy schema)")
    p.add_argument("--load-jobs", type=int, default=2,
                   help="tables loaded at the same time, each on its own connection (2)")
    p.add_argument("client", nargs=argparse.REMAINDER,
                   help="after --: the mariadb client command that loads the files")
    args = p.parse_args()
    client = args.client[1:] if args.client[:1] == ["--"] else args.client
    if args.modems < 3:
        p.error("N must be at least 3")
    os.makedirs(args.out, exist_ok=True)

    started = time.monotonic()
    gen = Generator(args)
    gen.run()
    generated = time.monotonic() - started
    manifest = gen.manifest()
    manifest["generate_seconds"] = round(generated, 3)
    total = sum(manifest["rows"].values())
    print("generated %d legacy rows in %.1f s into %s" % (total, generated, args.out),
          file=sys.stderr)
    if client:
        started = time.monotonic()
        load(gen, args.schema, client, args.load_jobs)
        manifest["load_seconds"] = round(time.monotonic() - started, 3)
        print("loaded them in %.1f s" % manifest["load_seconds"], file=sys.stderr)
    with open(os.path.join(args.out, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()

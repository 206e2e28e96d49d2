// The device access requests as they arrive from a JSON document (DbModemAccess,
// DbStationAccess), decoded and then checked against a real SQLite destination holding a device
// in every access mode. Properties: a decoding error leaves the record untouched; a decoded
// record survives its own JSON form; a device id that is not a JSON number is "wrong id type";
// any number, even one no JSON text can hold (NaN, infinities), is checked without a crash.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "dbHelper/dbHelper.h"
#include "dbHelper/dbIface/sqlHelper.h"
#include "fuzzCheck.h"

using namespace dbIface;

namespace {

dbHelper::DbHelper* db = nullptr;

void Seed() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/access-fuzz-XXXXXX";
  if (!mkdtemp(base.data())) std::abort();
  std::ofstream(base + "/fuzz.ini") << "[LOG]\nPATH=" << base
                                    << "/fuzz.log\n[DB]\nDRIVER=sqlite3\nPATH=" << base
                                    << "/fuzz.db\n[GENERAL]\nROLES_PATH=" << base
                                    << "/none\nCLAIMS_PATH=" << base << "/none\n";
  static auto env = environment::NewEnvironment(base + "/fuzz.ini", base + "/fuzz");
  static dbHelper::DbHelper helper = dbHelper::NewDbHelper(*env);
  db = &helper;
  const char* modes[] = {"multi", "single", "closed", "pinCodeMulti", "pinCodeSingle", "other"};
  for (int64_t i = 0; i < 6; ++i) {
    DbModemInfo modem{};
    modem.ModemId = i + 1;
    modem.AccessMode = modes[i];
    modem.AccessCode = 1234;
    DbStationInfo station{};
    station.StationId = i + 1;
    station.AccessMode = modes[i];
    station.AccessCode = 1234;
    if (db->Modems->Create(modem) || db->Stations->Create(station)) std::abort();
  }
}

template <class A>
bool Same(const A& a, const A& b) {
  nlohmann::ordered_json ja, jb;
  to_json(ja, a);
  to_json(jb, b);
  return ja == jb;
}

template <class A, class Check>
void Exercise(const nlohmann::json& doc, A& access, nlohmann::json A::*id, Check&& check) {
  const A before = access;
  Error err = FromJson(doc, access);
  if (err) {
    FUZZ_CHECK(Same(access, before), "a failed decoding changed the record");
  } else {
    nlohmann::ordered_json out;
    to_json(out, access);
    A again{};
    FUZZ_CHECK(!FromJson(nlohmann::json::parse(out.dump()), again) && Same(again, access),
               "a decoded request does not survive its JSON form");
  }
  Error result = check(access);
  if (!(access.*id).is_number()) FUZZ_CHECK(result == "wrong id type", "a non-number id was looked up");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Seed();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  DbModemAccess modem{};
  DbStationAccess station{};
  if (in.ConsumeBool()) {
    // Any number as the id, straight from the caller's code.
    uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double id;
    std::memcpy(&id, &bits, sizeof id);
    modem.ModemId = id;
    station.StationId = id;
    modem.AccessCode = station.AccessCode = in.ConsumeIntegral<int64_t>();
    (void)db->Modems->AccessCodeCheck(modem);
    (void)db->Stations->AccessCodeCheck(station);
    return 0;
  }
  auto doc = nlohmann::json::parse(in.ConsumeRemainingBytesAsString(), nullptr, false);
  if (doc.is_discarded()) return 0;
  Exercise(doc, modem, &DbModemAccess::ModemId,
           [](const DbModemAccess& a) { return db->Modems->AccessCodeCheck(a); });
  Exercise(doc, station, &DbStationAccess::StationId,
           [](const DbStationAccess& a) { return db->Stations->AccessCodeCheck(a); });
  return 0;
}

// The records every destination starts with: the root company, the accounts superAdmin,
// slaveAdmin and guest with their claims and company links, the default contract and the
// batches "delete" and "unknown". Imported rows without an owner fall back to them.
#pragma once

#include "dbHelper/dbHelper.h"
#include "environment/environment.h"

namespace dbHelper {

// Creates the built-in records in dependency order. Every failure is ignored: a record whose
// parent could not be created fails in turn through the foreign keys.
void SeedBuiltIns(const DbHelper& db, const environment::Environment& env);

}  // namespace dbHelper

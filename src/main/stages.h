// The thirteen import stages, in the order a pass runs them. Each reads the legacy tables named
// in its file, writes through the destination repositories and reports failed rows on
// standard error; none stops the pass because of one row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "main/importContext.h"

namespace importer {

void activity(ImportContext& ctx);
void companies(ImportContext& ctx);
void users(ImportContext& ctx);
void contracts(ImportContext& ctx);
void batches(ImportContext& ctx);
void stations(ImportContext& ctx);
void stationsCompany(ImportContext& ctx);
void userCompany(ImportContext& ctx);
void claims(ImportContext& ctx, const std::vector<std::string>& superAdmins);
void modemsKeys(ImportContext& ctx);
void modems(ImportContext& ctx);
void modemCompany(ImportContext& ctx);
void logImport(ImportContext& ctx);

// The PIN code of a modem key: its first four bytes read as a hexadecimal number with an
// optional sign; 0 for a shorter key or one that is not hexadecimal there.
int64_t PinCode(std::string_view key);

}  // namespace importer

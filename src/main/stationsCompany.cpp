#include "main/stages.h"

namespace importer {

void stationsCompany(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

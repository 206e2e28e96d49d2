#include "main/stages.h"

namespace importer {

void modemCompany(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

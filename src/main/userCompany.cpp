#include "main/stages.h"

namespace importer {

void userCompany(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

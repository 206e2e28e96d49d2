#include "main/stages.h"

namespace importer {

void contracts(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

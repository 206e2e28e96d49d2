#include "main/stages.h"

namespace importer {

void modems(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

#include "main/stages.h"

namespace importer {

void modemsKeys(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

#include "main/stages.h"

namespace importer {

void logImport(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

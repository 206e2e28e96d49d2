#include "main/stages.h"

namespace importer {

void stations(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

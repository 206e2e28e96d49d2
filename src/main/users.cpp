#include "main/stages.h"

namespace importer {

void users(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

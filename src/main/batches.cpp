#include "main/stages.h"

namespace importer {

void batches(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

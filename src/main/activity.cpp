#include "main/stages.h"

namespace importer {

void activity(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

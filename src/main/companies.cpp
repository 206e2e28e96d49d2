#include "main/stages.h"

namespace importer {

void companies(ImportContext& ctx) { (void)ctx; }

}  // namespace importer

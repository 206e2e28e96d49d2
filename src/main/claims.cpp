#include "main/stages.h"

namespace importer {

void claims(ImportContext& ctx, const std::vector<std::string>& superAdmins) {
  (void)ctx;
  (void)superAdmins;
}

}  // namespace importer

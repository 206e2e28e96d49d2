// Decoding of one column value into a Scan destination, with the rules and error texts of Go's
// database/sql, because callers compare and print these texts.
#pragma once

#include <string>

#include "sqldb/driver.h"

namespace sqldb {

// The error text without the "sql: Scan error on column ..." prefix the caller adds.
Error ConvertCell(const Cell& cell, const Dest& dest);

// "sql: Scan error on column index I, name "NAME": WHY"
std::string ScanError(size_t index, std::string_view name, const std::string& why);

// Go's strconv.FormatFloat(v, 'g', -1, 64): shortest text that reads back as the same double.
std::string FormatFloat(double v);

}  // namespace sqldb

// The parts of a MySQL connection text "user:password@tcp(host:port)/name?options" that the
// drop and creation of the destination database need.
#pragma once

#include <string>
#include <vector>

namespace dbMysql {

// The text split at every "/".
std::vector<std::string> SplitAtSlashes(const std::string& text);
// The database name of the piece after the "/": everything before its first "?".
std::string DatabaseName(const std::string& piece);
// Backquoted, with inner backquotes doubled, so that any database name is one identifier.
std::string QuoteIdentifier(const std::string& name);

}  // namespace dbMysql

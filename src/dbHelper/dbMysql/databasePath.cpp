/*
 * Cuts a MySQL connection text into its server part and database name, and backquotes that name
 * for a CREATE DATABASE statement.
 */
#include "dbHelper/dbMysql/databasePath.h"

namespace dbMysql {

std::vector<std::string> SplitAtSlashes(const std::string& text) {
  // It starts with one empty piece, so "a/b" gives two pieces and "" gives one.
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == '/')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

std::string DatabaseName(const std::string& piece) { return piece.substr(0, piece.find('?')); }

std::string QuoteIdentifier(const std::string& name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  return out + "`";
}

}  // namespace dbMysql

// Inserting many rows of one table with few statements, while every row still gets exactly the
// answer a statement of its own would give it.
#pragma once

#include <string>
#include <vector>

#include "dbHelper/dbIface/fields.h"
#include "sqldb/sqldb.h"

namespace dbHelper {

// Inserts `rows` (the values of each row, all of one width) in order, as multi-row statements
// "<head>(?, ...), (?, ...)" of as many rows as the placeholder limits allow. A statement that
// fails changed nothing (both servers undo a failed statement as a whole); its rows are then
// inserted again in smaller statements around the row that failed (named by the server where
// it can, found by halving otherwise), down to single rows. So the rows the server refuses get
// the error of their own one-row statement, every other row is written, and all in the order
// one statement per row would write them. One error per row, in the order of `rows`.
//
// Rows marked in `alone` (may be empty) go in statements of their own: rows the caller expects
// the server to refuse, whose refusal would otherwise undo the rows of their statement.
//
// `head` is "INSERT INTO table(a, b) VALUES". The statements of a call commit together (one
// commit instead of one per statement); when that transaction is lost before its commit is
// confirmed, the rows are inserted once more with each statement committing on its own, so
// nothing is reported written that is not. A single row is one statement and no transaction.
std::vector<dbIface::Error> InsertRows(sqldb::DB& db, const std::string& head,
                                       const std::vector<sqldb::Args>& rows,
                                       const std::vector<bool>& alone = {});

}  // namespace dbHelper

// Statements of the topic-map exports, on the main connection.
//
// A change to the topic map is a chain of statements in which each step acts
// on what the earlier ones read. When one statement fails, the rest must not
// run on a wrong picture of the map, so these helpers throw StatementFailed;
// every export catches it at its boundary (OrOnFailure) and returns its
// failure value. Nothing is thrown across the plug-in interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection.h"

namespace lodestore {

struct StatementFailed {};

// The rows of a read.
Rows Read(std::string_view sql);
// A write; its affected rows.
uint64_t Write(std::string_view sql);
// An insert into a table with an auto-increment key: the new row's id.
int64_t InsertRow(std::string_view sql);

// The first column of every row, as integers.
std::vector<int64_t> ReadIds(std::string_view sql);
// The first column of the first row; nothing when there is no row.
std::optional<int64_t> ReadFirstId(std::string_view sql);
bool HasRow(std::string_view sql);


// Runs body as one transaction and returns what it returns, or failure when
// a statement or the commit failed, which keeps none of its writes.
template <typename R, typename Body>
R OrOnFailure(R failure, Body&& body)
{
    try {
        Transaction whole(MainConnection());
        R result = body();
        return whole.Commit() ? result : failure;
    } catch (const StatementFailed&) {
        return failure;
    }
}

// For exports without a result: a failed statement ends the call and keeps
// none of its writes.
template <typename Body>
void StopOnFailure(Body&& body)
{
    try {
        Transaction whole(MainConnection());
        body();
        whole.Commit();
    } catch (const StatementFailed&) {
    }
}

}  // namespace lodestore

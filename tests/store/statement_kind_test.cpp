// Which statements the room check on a full disk stops: writes that take
// room, in any letter case and behind blanks and comments; never the deletes
// and drops that give room back, nor reads.
#include <gtest/gtest.h>

#include "statement_kind.h"

namespace {

TEST(StatementKind, WritesTakeRoomInAnyCaseAndDeletesAndReadsNever)
{
    const std::pair<const char*, bool> cases[] = {
        {"insert into node (name) values ('a')", true},
        {"INSERT INTO node (name) VALUES ('a')", true},
        {"Update node set name = 'a'", true},
        {"UPDATE documents SET data = ?", true},
        {"  \n\tREPLACE INTO properties VALUES (1)", true},
        {"CREATE TABLE t (a int)", true},
        {"Alter Table node add column b int", true},
        {"RENAME TABLE a TO b", true},
        {"(INSERT INTO t SELECT 1)", true},
        {"/* a note */ INSERT INTO t VALUES (1)", true},
        {"-- a note\nUPDATE t SET a = 1", true},
        {"# a note\n  Insert into t values (1)", true},
        {"/*!40101 INSERT INTO t VALUES (1) */", true},
        {"/*M!100100 UPDATE t SET a = 1 */", true},
        {"/* one */ /* two */ -- three\n CREATE DATABASE d", true},
        {"delete from node where node_id = 20", false},
        {"DELETE FROM node WHERE node_id = 20", false},
        {"Delete From assoc_member", false},
        {"DROP DATABASE `velmora_half`;", false},
        {"drop database `velmora_half`;", false},
        {"Drop Table node", false},
        {"TRUNCATE TABLE documents", false},
        {"/* a note */ DELETE FROM t", false},
        {"-- a note\n  DROP TABLE t", false},
        {"SELECT * FROM node", false},
        {"show databases", false},
        {"commit", false},
        {"ROLLBACK", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& [sql, takes] : cases)
        EXPECT_EQ(lodestore::TakesRoom(sql), takes) << sql;
}

// A failed read is never taken for a full disk by the disk's room alone;
// every other failed statement may be.
TEST(StatementKind, OnlySelectAndShowOnlyRead)
{
    const std::pair<const char*, bool> cases[] = {
        {"select count(*) from node", true},
        {"  SELECT * FROM version", true},
        {"/* a note */ Show Databases;", true},
        {"(select 1)", true},
        {"delete from node where node_id = 20", false},
        {"DROP DATABASE `velmora_half`", false},
        {"insert into node (name) select name from node", false},
        {"commit", false},
    };
    for (const auto& [sql, reads] : cases)
        EXPECT_EQ(lodestore::OnlyReads(sql), reads) << sql;
}

}  // namespace

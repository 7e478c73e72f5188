// Which statements the room check on a full disk stops: writes that take
// room, in any letter case and behind blanks and comments; never the deletes
// and drops that give room back, nor reads. And which only read: a failed
// read is never taken for a full disk by the disk's room alone.
#include <gtest/gtest.h>

#include "statement_kind.h"

namespace {

TEST(StatementKind, WritesTakeRoomInAnyCaseDeletesNeverAndOnlySelectAndShowRead)
{
    const struct {
        const char* sql;
        bool takes_room;
        bool only_reads;
    } cases[] = {
        {"insert into node (name) values ('a')", true, false},
        {"INSERT INTO node (name) VALUES ('a')", true, false},
        {"Update node set name = 'a'", true, false},
        {"UPDATE documents SET data = ?", true, false},
        {"  \n\tREPLACE INTO properties VALUES (1)", true, false},
        {"CREATE TABLE t (a int)", true, false},
        {"Alter Table node add column b int", true, false},
        {"RENAME TABLE a TO b", true, false},
        {"(INSERT INTO t SELECT 1)", true, false},
        {"insert into node (name) select name from node", true, false},
        {"/* a note */ INSERT INTO t VALUES (1)", true, false},
        {"-- a note\nUPDATE t SET a = 1", true, false},
        {"# a note\n  Insert into t values (1)", true, false},
        {"/*!40101 INSERT INTO t VALUES (1) */", true, false},
        {"/*M!100100 UPDATE t SET a = 1 */", true, false},
        {"/* one */ /* two */ -- three\n CREATE DATABASE d", true, false},
        {"delete from node where node_id = 20", false, false},
        {"DELETE FROM node WHERE node_id = 20", false, false},
        {"Delete From assoc_member", false, false},
        {"DROP DATABASE `velmora_half`;", false, false},
        {"drop database `velmora_half`;", false, false},
        {"Drop Table node", false, false},
        {"TRUNCATE TABLE documents", false, false},
        {"/* a note */ DELETE FROM t", false, false},
        {"-- a note\n  DROP TABLE t", false, false},
        {"commit", false, false},
        {"ROLLBACK", false, false},
        {"select count(*) from node", false, true},
        {"  SELECT * FROM version", false, true},
        {"(select 1)", false, true},
        {"/* a note */ Show Databases;", false, true},
        {"", false, false},
        {"   ", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lodestore::TakesRoom(c.sql), c.takes_room) << c.sql;
        EXPECT_EQ(lodestore::OnlyReads(c.sql), c.only_reads) << c.sql;
    }
}

}  // namespace

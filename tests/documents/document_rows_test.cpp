// Rows of a documents list without a window: built from a topic record,
// sorted by a column, and the part of a name a rename selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_rows.h"

namespace {

using Names = std::vector<std::string>;

// Only the title, size, owner and creation date are set; every other field keeps its default. The
// sorting test fills in extension afterwards.
DocumentRecord Row(const std::string& title, int64_t size = 0, const std::string& owner = {},
                   const std::string& created = {})
{
    DocumentRecord row;
    row.title = wxString::FromUTF8(title);
    row.size = size;
    row.owner_name = wxString::FromUTF8(owner);
    row.date_cre = created;
    return row;
}

Names Titles(const std::vector<DocumentRecord>& rows)
{
    Names titles;
    for (const DocumentRecord& row : rows)
        titles.push_back(row.title.utf8_string());
    return titles;
}

TEST(DocumentRowsTest, SortingAColumnGoesAscendingAndTurnsRoundWhenAlreadyAscending)
{
    // big is 2^33 = 8589934592 and row c holds 2^31. By number the ascending size order is
    // therefore Alpha.pdf (10), c, b.txt, alpha.PDF (big + 1).
    const int64_t big = int64_t{1} << 33;
    const std::vector<DocumentRecord> rows = {
        Row("b.txt", big, "Zoe", "20260301000000"),
        Row("Alpha.pdf", 10, "anna", "20251231235959"),
        Row("alpha.PDF", big + 1, "Anna", "20260101000000"),
        Row("c", 2147483648, "bob", "20260201000000"),
    };
    // clicks is how many times the same column is sorted in a row. A second sort finds the rows
    // ascending and turns them round.
    struct Case {
        const char* what;
        int column;
        int clicks;
        Names order;
    };
    // Names, types and authors compare without case, so equal keys keep their input order in both
    // directions: "name, twice" still lists Alpha.pdf before alpha.PDF. Row c has no extension, so
    // its empty type sorts first. Creation dates are 14-digit strings, where text order matches
    // time order.
    const Case cases[] = {
        // alpha and Alpha compare equal and keep their order.
        {"name, once", DocumentColumnName, 1, {"Alpha.pdf", "alpha.PDF", "b.txt", "c"}},
        {"name, twice", DocumentColumnName, 2, {"c", "b.txt", "Alpha.pdf", "alpha.PDF"}},
        {"name, three times", DocumentColumnName, 3, {"Alpha.pdf", "alpha.PDF", "b.txt", "c"}},
        // Sizes above 2^31 by number, not by their text.
        {"size, once", DocumentColumnSize, 1, {"Alpha.pdf", "c", "b.txt", "alpha.PDF"}},
        {"size, twice", DocumentColumnSize, 2, {"alpha.PDF", "b.txt", "c", "Alpha.pdf"}},
        {"type", DocumentColumnType, 1, {"c", "Alpha.pdf", "alpha.PDF", "b.txt"}},
        {"author", DocumentColumnAuthor, 1, {"Alpha.pdf", "alpha.PDF", "c", "b.txt"}},
        {"creation date", DocumentColumnCreation, 1, {"Alpha.pdf", "alpha.PDF", "c", "b.txt"}},
        {"creation date, twice", DocumentColumnCreation, 2,
         {"b.txt", "c", "alpha.PDF", "Alpha.pdf"}},
        // Every row empty: no order either way.
        {"locked by", DocumentColumnLockedBy, 1, {"b.txt", "Alpha.pdf", "alpha.PDF", "c"}},
        {"locked by, twice", DocumentColumnLockedBy, 2, {"b.txt", "Alpha.pdf", "alpha.PDF", "c"}},
        {"a column without a key", 9, 1, {"b.txt", "Alpha.pdf", "alpha.PDF", "c"}},
        {"no column", -1, 1, {"b.txt", "Alpha.pdf", "alpha.PDF", "c"}},
    };
    for (const Case& c : cases) {
        std::vector<DocumentRecord> sorted = rows;
        for (auto& row : sorted)
            row.extension = row.title.AfterLast('.') == row.title ? "" : row.title.AfterLast('.');
        // Each case sorts a fresh copy, so earlier cases leave no order behind.
        for (int i = 0; i < c.clicks; ++i)
            SortDocumentRecords(sorted, c.column);
        EXPECT_EQ(Titles(sorted), c.order) << c.what;
    }
}

TEST(DocumentRowsTest, RowsAlreadyAscendingTurnRoundAtOnceAndShortListsStay)
{
    // The rows are already ascending by size, so a single call leaves them descending.
    std::vector<DocumentRecord> rows = {Row("a", 1), Row("b", 2), Row("c", 3)};
    SortDocumentRecords(rows, DocumentColumnSize);
    EXPECT_EQ(Titles(rows), (Names{"c", "b", "a"}));

    // One row and zero rows come back unchanged.
    std::vector<DocumentRecord> one = {Row("only")};
    SortDocumentRecords(one, DocumentColumnName);
    EXPECT_EQ(Titles(one), Names{"only"});
    std::vector<DocumentRecord> none;
    SortDocumentRecords(none, DocumentColumnName);
    EXPECT_TRUE(none.empty());
}

TEST(DocumentRowsTest, RowsComeFromTheTopicsDocumentLists)
{
    TopicRecord topic;
    // big is 2^40 + 7 = 1099511627783, so a size of big + 3 must be formatted as "1099511627786",
    // a value that needs more than 32 bits.
    const int64_t big = (int64_t{1} << 40) + 7;
    // The extension is whatever follows the last dot, in its original case ("PDF", "gz"). A title
    // with no dot, or with only a leading dot, has none.
    topic.doc_titles = {"Résumé.2026.PDF", "README", ".hidden", "archive.tar.gz"};
    topic.doc_ids = {big, 2, 3, 4};
    topic.doc_owner_ids = {big + 1, 1, 1, 1};
    topic.doc_owner_names = {"Zoë", "a", "a", "a"};
    topic.doc_group_ids = {big + 2, 1, 1, 1};
    topic.doc_rights = {"wr-", "w", "wrr", "rrr"};
    topic.doc_sizes = {big + 3, 0, 5, 6};
    topic.doc_dates_modified = {"20260104000000", "", "", ""};
    topic.doc_dates_created = {"20260103000000", "", "", ""};
    topic.doc_lock_user_ids = {big + 4, 0, 0, 0};
    topic.doc_lock_user_names = {"Ève", "", "", ""};
    topic.doc_lock_timestamps = {"20260105000000", "", "", ""};
    topic.doc_lock_descrs = {"révision", "", "", ""};
    topic.doc_inherited_from = {"", "Super", "", ""};
    topic.doc_inheritable = {true, false, false, false};
    topic.doc_inherited = {false, true, false, false};

    const std::vector<DocumentRecord> rows = DocumentRecordsOfTopic(topic);
    ASSERT_EQ(rows.size(), 4u);
    const DocumentRecord& row = rows[0];
    EXPECT_EQ(row.id, big);
    EXPECT_EQ(row.title, wxString::FromUTF8("Résumé.2026.PDF"));
    EXPECT_EQ(row.extension, "PDF");
    EXPECT_EQ(row.size, big + 3);
    EXPECT_EQ(row.size_text, "1099511627786");
    EXPECT_EQ(row.owner_name, wxString::FromUTF8("Zoë"));
    EXPECT_EQ(row.user_id, big + 1);
    EXPECT_EQ(row.group_id, big + 2);
    EXPECT_EQ(row.lock_user, big + 4);
    EXPECT_EQ(row.lock_user_name, wxString::FromUTF8("Ève"));
    EXPECT_EQ(row.lock_timestamp, "20260105000000");
    EXPECT_EQ(row.lock_descr, wxString::FromUTF8("révision"));
    EXPECT_EQ(row.date_cre, "20260103000000");
    EXPECT_EQ(row.date_last_modif, "20260104000000");
    // rights is a character array, so it is compared as a C string.
    EXPECT_STREQ(row.rights, "wr-");
    EXPECT_TRUE(row.inheritable);
    EXPECT_FALSE(row.inherited);
    // Formatted texts and the group name are not filled in by DocumentRecordsOfTopic.
    EXPECT_TRUE(row.date_cre_text.empty());
    EXPECT_TRUE(row.date_last_modif_text.empty());
    EXPECT_TRUE(row.lock_timestamp_text.empty());
    EXPECT_TRUE(row.group_name.empty());

    EXPECT_EQ(rows[1].extension, "");
    EXPECT_STREQ(rows[1].rights, "w");
    EXPECT_TRUE(rows[1].inherited);
    EXPECT_EQ(rows[1].inherited_from, "Super");
    EXPECT_EQ(rows[1].size_text, "0");
    EXPECT_EQ(rows[2].extension, "") << "a leading dot starts no extension";
    EXPECT_EQ(rows[3].extension, "gz");

    // A topic with empty lists gives no rows.
    EXPECT_TRUE(DocumentRecordsOfTopic(TopicRecord{}).empty());
}

TEST(DocumentRowsTest, ARenameSelectsTheNameWithoutItsExtension)
{
    struct Case {
        const char* title;
        const char* extension;
        size_t length;
    };
    // The expected length is the title length minus the extension and its dot, counted in
    // characters: "report.txt" gives 10 − 4 = 6, "archive.tar.gz" gives 14 − 3 = 11, and "été.odt"
    // gives 3 rather than its 5 UTF-8 bytes. A title with no extension, such as ".hidden", is
    // selected whole.
    const Case cases[] = {
        {"report.txt", "txt", 6},
        {"README", "", 6},
        {"archive.tar.gz", "gz", 11},
        {"été.odt", "odt", 3},
        {".hidden", "", 7},
    };
    for (const Case& c : cases) {
        DocumentRecord row;
        row.title = wxString::FromUTF8(c.title);
        row.extension = c.extension;
        EXPECT_EQ(RenameSelectionLength(row), c.length) << c.title;
    }
}

}  // namespace

#include "documents/document_rows.h"

std::vector<DocumentRecord> DocumentRecordsOfTopic(const TopicRecord&) { return {}; }

void SortDocumentRecords(std::vector<DocumentRecord>&, int) {}

size_t RenameSelectionLength(const DocumentRecord& row) { return row.title.length(); }

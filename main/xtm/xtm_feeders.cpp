#include "xtm/xtm_feeders.h"

void FeedXtmTopics(XtmImport&)
{
    // Creates topics, associations, documents, notes and properties; until
    // the feeders exist an import feeds nothing.
}

void FreeXtmRecords(XtmImport& import)
{
    import.topics.clear();
    import.topics.shrink_to_fit();
    import.associations.clear();
    import.associations.shrink_to_fit();
    import.waiting.clear();
}

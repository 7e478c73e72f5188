#include <gtest/gtest.h>

#include "documents/document_rows.h"

// Where the XTM writer and reader send their log lines: one narrow UTF-8
// string per call, by value, never translated.
#pragma once

#include <string>

using XtmLogCallback = void (*)(std::string line);

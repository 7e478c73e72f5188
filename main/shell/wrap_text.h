// Word wrapping of the narrow texts that buttons and labels show.
#pragma once

#include <string>

// Wraps text into lines of at most pixelWidth / 8 bytes, breaking only at
// blanks: runs of blanks count as one, blanks at either end are dropped,
// and a word longer than a line keeps a line of its own. A text that fits
// is given back unchanged. out receives the lines joined by "\n"; the
// result is their number (1 for a text that fits or that holds no word).
int WrapText(const std::string& text, std::string* out, int pixelWidth);

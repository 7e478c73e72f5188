/*
 * Wraps a text at its blanks into lines of at most pixelWidth / 8 bytes: it splits the text into
 * words, then rejoins them with a blank while the running line length allows and with a newline
 * otherwise, counting lines as it goes.
 */
#include "shell/wrap_text.h"

#include <vector>

namespace {

// The words of the text: the runs between blanks.
std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
        const size_t end = text.find(' ', start);
        // When no blank follows, end is npos and substr takes the rest of the text.
        words.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end;
    }
    return words;
}

}  // namespace

int WrapText(const std::string& text, std::string* out, int pixelWidth)
{
    // For example, pixelWidth 100 gives a limit of 12; a width of 0 or less gives 0, so only an
    // empty text fits unchanged.
    const size_t limit = pixelWidth > 0 ? static_cast<size_t>(pixelWidth / 8) : 0;
    if (text.size() <= limit) {
        *out = text;
        return 1;
    }
    const std::vector<std::string> words = SplitAtBlanks(text);
    out->clear();
    if (words.empty())
        return 1;
    *out = words.front();
    size_t lineLength = words.front().size();
    int lines = 1;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The 1 counts the joining blank: with limit 12, "hello" then "world" gives 5 + 5 + 1 =
        // 11, which stays on one line.
        if (lineLength + word.size() + 1 > limit) {
            *out += '\n';
            lineLength = word.size();
            ++lines;
        } else {
            *out += ' ';
            lineLength += word.size() + 1;
        }
        *out += word;
    }
    return lines;
}

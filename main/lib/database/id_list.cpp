/*
 * Converts between ';'-separated id texts and integer lists. ParseIdList splits on ';', trims
 * spaces and keeps only tokens that parse whole as int64_t. FormatIdList writes a list back in the
 * form DetectIdListForm reads from a stored text's trailing ';'.
 */
#include "id_list.h"

#include <charconv>

namespace lodestore {

std::vector<int64_t> ParseIdList(std::string_view text)
{
    std::vector<int64_t> ids;
    size_t pos = 0;
    // Using <= visits the token after the last ';'. For "1;2;" the tokens are "1", "2" and "", and
    // the empty one is dropped.
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view token = text.substr(pos, end - pos);
        while (!token.empty() && token.front() == ' ')
            token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ')
            token.remove_suffix(1);
        int64_t value = 0;
        auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The end check drops "12x". from_chars accepts a leading '-', so "-3" is kept here but
        // refused by ParseId.
        if (!token.empty() && ec == std::errc() && ptr == token.data() + token.size())
            ids.push_back(value);
        pos = end + 1;
    }
    return ids;
}

std::string FormatIdList(const std::vector<int64_t>& ids, IdListForm form)
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && form == IdListForm::Joined)
            text += ';';
        text += std::to_string(ids[i]);
        if (form == IdListForm::Terminated)
            text += ';';
    }
    return text;
}

IdListForm DetectIdListForm(std::string_view text)
{
    return !text.empty() && text.back() == ';' ? IdListForm::Terminated : IdListForm::Joined;
}

std::optional<int64_t> ParseId(std::string_view text)
{
    // The digit check rejects the '-' that from_chars would accept. Overflow surfaces as a nonzero
    // ec below.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace lodestore

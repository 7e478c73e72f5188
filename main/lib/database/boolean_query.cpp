#include "boolean_query.h"

#include <vector>

namespace lodestore {

namespace {

// The server refuses brackets nested deeper than this, and phrases of more
// words.
constexpr size_t kMaxGroupDepth = 32;
constexpr size_t kMaxPhraseWords = 128;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsPrefix(char c) { return c == '+' || c == '-' || c == '~' || c == '<' || c == '>'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes of words: all but white space, the operators, the quote, "%" (which
// the parser knows no rule for) and NUL. Bytes of multi-byte letters are
// all above 0x7f.
bool IsWordByte(char c)
{
    return c != '\0' && !IsSpace(c) &&
           std::string_view("\"*()+-<>~@%").find(c) == std::string_view::npos;
}

bool IsAsciiWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}

// The text between a phrase's quotes with its white space made blanks, cut
// after its kMaxPhraseWords-th word; empty when it holds no word. Words are
// counted so as never to count fewer than the server does: each run of
// ASCII letters, digits and "_", and each other character above 0x7f, is
// one.
std::string PhraseText(std::string_view inside)
{
    std::string text;
    bool has_word = false;
    size_t words = 0;
    bool in_run = false;
    for (char c : inside) {
        const auto byte = static_cast<unsigned char>(c);
        const bool starts_word =
            byte >= 0x80 ? (byte & 0xc0) != 0x80 : IsAsciiWordByte(c) && !in_run;
        in_run = byte < 0x80 && IsAsciiWordByte(c);
        if (starts_word && ++words > kMaxPhraseWords)
            break;
        text += IsSpace(c) || c == '\0' ? ' ' : c;
        has_word = has_word || IsWordByte(c);
    }
    return has_word ? text : std::string();
}

class QueryBuilder {
public:
    TextQuery Build(std::string_view text);

private:
    // The blank and the prefix waiting that go before a word, a phrase or a
    // bracket.
    void BeginItem();
    // A word or a phrase.
    void Add(std::string_view item);
    // A word looked up by its letters anywhere ("*" and what follows), with
    // the prefix waiting.
    void AddPattern(std::string_view pattern);
    void OpenGroup();
    void CloseGroup();
    // Notes what an item outside brackets asks of a row.
    void Count(char prefix, std::string_view item);

    struct Group {
        size_t start;  // where its text begins in m_query, before its prefix
        size_t open;   // where its "(" stands
        bool empty;
        char prefix;
        bool skipped;  // a pattern inside it was left out
    };
    std::string m_query;
    std::vector<Group> m_groups;
    std::vector<char> m_ignoredGroups;  // the prefixes of those opened beyond kMaxGroupDepth
    size_t m_excluding = 0;             // open groups with a "-", ignored ones included
    size_t m_ignoredRequired = 0;       // ignored open groups with a "+"
    char m_prefix = 0;
    // Outside brackets: what is required, what may match, what is excluded.
    bool m_wordRequired = false;
    bool m_wordOptional = false;
    std::string m_excludedWords;
    std::vector<std::string> m_requiredPatterns, m_excludedPatterns, m_optionalPatterns;
    // The text holds a pattern whose leaving out would let through what
    // it excludes, or what lacks it though it is required.
    bool m_unanswerable = false;
};

void QueryBuilder::BeginItem()
{
    if (!m_query.empty() && m_query.back() != '(')
        m_query += ' ';
    if (m_prefix)
        m_query += m_prefix;
    m_prefix = 0;
}

void QueryBuilder::Count(char prefix, std::string_view item)
{
    if (prefix == '+') {
        m_wordRequired = true;
    } else if (prefix == '-') {
        m_excludedWords += m_excludedWords.empty() ? "" : " ";
        m_excludedWords.append(item);
    } else {
        m_wordOptional = true;
    }
}

void QueryBuilder::Add(std::string_view item)
{
    const char prefix = m_prefix;
    BeginItem();
    m_query.append(item);
    if (m_groups.empty())
        Count(prefix, item);
    else
        m_groups.back().empty = false;
}

void QueryBuilder::AddPattern(std::string_view pattern)
{
    const char prefix = m_prefix;
    m_prefix = 0;
    if (m_groups.empty()) {
        auto& patterns = prefix == '+'   ? m_requiredPatterns
                         : prefix == '-' ? m_excludedPatterns
                                         : m_optionalPatterns;
        patterns.push_back(ContainingPattern(pattern));
        return;
    }
    // Left out, a pattern that may count narrows the list at most; one
    // that must or must not be there, or that excludes from inside a
    // bracket, would widen it.
    if (prefix == '+' || prefix == '-' || m_excluding > 0 || m_ignoredRequired > 0)
        m_unanswerable = true;
    else
        m_groups.back().skipped = true;
}

void QueryBuilder::OpenGroup()
{
    const char prefix = m_prefix;
    if (prefix == '-')
        ++m_excluding;
    if (m_groups.size() == kMaxGroupDepth) {
        m_ignoredGroups.push_back(prefix);
        if (prefix == '+')
            ++m_ignoredRequired;
        m_prefix = 0;
        return;
    }
    const size_t start = m_query.size();
    BeginItem();
    m_groups.push_back({start, m_query.size(), true, prefix, false});
    m_query += '(';
}

void QueryBuilder::CloseGroup()
{
    m_prefix = 0;
    if (!m_ignoredGroups.empty()) {
        if (m_ignoredGroups.back() == '-')
            --m_excluding;
        if (m_ignoredGroups.back() == '+')
            --m_ignoredRequired;
        m_ignoredGroups.pop_back();
        return;
    }
    if (m_groups.empty())
        return;
    const Group group = m_groups.back();
    m_groups.pop_back();
    if (group.prefix == '-')
        --m_excluding;
    if (group.empty) {
        m_query.erase(group.start);
        if (group.skipped) {
            // A required bracket of patterns alone cannot be looked up; an
            // optional one leaves out a pattern of the bracket around it.
            if (group.prefix == '+')
                m_unanswerable = true;
            else if (!m_groups.empty())
                m_groups.back().skipped = true;
        }
        return;
    }
    m_query += ')';
    if (m_groups.empty())
        Count(group.prefix, std::string_view(m_query).substr(group.open));
    else
        m_groups.back().empty = false;
}

TextQuery QueryBuilder::Build(std::string_view text)
{
    // Whether a prefix operator here would start what follows: at the start,
    // after white space or a bracket, or after another prefix (the last of
    // a run counts).
    bool prefix_may_start = true;
    size_t i = 0;
    // The bytes from i on that satisfy is; i moves past them.
    auto take = [&](bool (*is)(char)) {
        const size_t from = i;
        while (i < text.size() && is(text[i]))
            ++i;
        return text.substr(from, i - from);
    };
    while (i < text.size()) {
        const char c = text[i];
        if (IsWordByte(c)) {
            std::string word(take(IsWordByte));
            if (i < text.size() && text[i] == '*') {
                word += '*';
                ++i;
            }
            Add(word);
            prefix_may_start = false;
            continue;
        }
        if (c == '"') {
            const size_t close = text.find('"', i + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close;
            const std::string words = PhraseText(text.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? text.size() : close + 1;
            prefix_may_start = false;
            if (words.empty()) {
                m_prefix = 0;
                continue;
            }
            std::string phrase = '"' + words + '"';
            if (i + 1 < text.size() && text[i] == '@' && IsDigit(text[i + 1])) {
                ++i;
                phrase += '@';
                phrase += take(IsDigit);
            }
            Add(phrase);
            continue;
        }
        ++i;
        if (c == '(') {
            OpenGroup();
            prefix_may_start = true;
        } else if (c == ')') {
            CloseGroup();
            prefix_may_start = true;
        } else if (IsPrefix(c) && prefix_may_start) {
            m_prefix = c;
        } else if (c == '*' && i < text.size() && IsWordByte(text[i])) {
            // A word looked up by its end, which the index cannot do. The
            // item runs through its further stars ("*gazer*beta" is one
            // pattern), so no part of it is looked up as a word of its own.
            const size_t from = i - 1;
            while (i < text.size() && (IsWordByte(text[i]) || text[i] == '*'))
                ++i;
            AddPattern(text.substr(from, i - from));
            prefix_may_start = false;
        } else {
            // White space, or an operator with nothing to apply to.
            m_prefix = 0;
            prefix_may_start = IsSpace(c);
        }
    }
    m_prefix = 0;
    while (!m_groups.empty() || !m_ignoredGroups.empty())
        CloseGroup();

    // The server's boolean meaning: a row holds every required item and no
    // excluded one and, where nothing is required, one other item at least.
    TextQuery query;
    if (m_unanswerable)
        return query;
    query.excluded = std::move(m_excludedPatterns);
    if (m_wordRequired) {
        // The query keeps its exclusions; the patterns are read only on the
        // rows its required words find.
        query.words = std::move(m_query);
        query.required = std::move(m_requiredPatterns);
    } else if (!m_requiredPatterns.empty()) {
        // The optional words only rank, which no list does: the query is
        // not asked, its exclusions are.
        query.required = std::move(m_requiredPatterns);
        query.excluded_words = std::move(m_excludedWords);
    } else if (m_wordOptional) {
        query.words = std::move(m_query);
    } else if (!query.excluded.empty() || !m_excludedWords.empty()) {
        // Patterns alone are left to the wildcard search; beside
        // exclusions, one of them must be held.
        query.any = std::move(m_optionalPatterns);
        query.excluded_words = std::move(m_excludedWords);
    }
    return query;
}

}  // namespace

TextQuery BooleanQuery(std::string_view typed) { return QueryBuilder().Build(typed); }

std::string ContainingPattern(std::string_view typed)
{
    std::string pattern = "%";
    for (char c : typed) {
        if (c == '*') {
            pattern += '%';
            continue;
        }
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

}  // namespace lodestore

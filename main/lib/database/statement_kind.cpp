#include "statement_kind.h"

#include <cctype>
#include <string>

namespace lodestore {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The text from its first word on: blanks, opening parentheses and comments
// skipped. An executable comment ("/*!40101 ...", "/*M!100100 ...") is run
// by the server, so its body is text like any other.
std::string_view FromFirstWord(std::string_view sql)
{
    for (;;) {
        const size_t start = sql.find_first_not_of(" \t\r\n\f\v(");
        if (start == std::string_view::npos)
            return {};
        sql.remove_prefix(start);
        if (sql.starts_with("/*!") || sql.starts_with("/*M!")) {
            sql.remove_prefix(sql[2] == '!' ? 3 : 4);
            while (!sql.empty() && std::isdigit(static_cast<unsigned char>(sql.front())))
                sql.remove_prefix(1);
        } else if (sql.starts_with("/*")) {
            const size_t end = sql.find("*/", 2);
            if (end == std::string_view::npos)
                return {};
            sql.remove_prefix(end + 2);
        } else if (sql.front() == '#' || (sql.starts_with("--") && (sql.size() == 2 || IsBlank(sql[2])))) {
            const size_t end = sql.find('\n');
            if (end == std::string_view::npos)
                return {};
            sql.remove_prefix(end + 1);
        } else {
            return sql;
        }
    }
}

// The statement's first word in lower case.
std::string Verb(std::string_view sql)
{
    std::string verb;
    for (char c : FromFirstWord(sql)) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        verb += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return verb;
}

}  // namespace

bool TakesRoom(std::string_view sql)
{
    const std::string verb = Verb(sql);
    for (const char* write : {"insert", "update", "replace", "create", "alter", "rename"})
        if (verb == write)
            return true;
    return false;
}

bool OnlyReads(std::string_view sql)
{
    const std::string verb = Verb(sql);
    return verb == "select" || verb == "show";
}

}  // namespace lodestore

#include "password.h"

#include <crypt.h>
#include <string.h>

#include <atomic>
#include <cctype>
#include <memory>

#include "connection.h"
#include "lodestore.h"

namespace lodestore {

namespace {

std::atomic<int64_t> g_LoggedInUser{0};

// crypt refuses a phrase of this size or more; the interface says so first.
static_assert(kMaxPasswordBytes + 1 == CRYPT_MAX_PASSPHRASE_SIZE);

// crypt_rn's work area is large and may hold the phrase; it lives on the
// heap and is wiped before it is freed.
struct CryptArea {
    crypt_data data{};
    ~CryptArea() { explicit_bzero(&data, sizeof data); }
};

std::optional<std::string> Crypt(std::string_view password, const char* setting)
{
    std::string phrase(password);
    auto area = std::make_unique<CryptArea>();
    const char* result = crypt_rn(phrase.c_str(), setting, &area->data, sizeof area->data);
    explicit_bzero(phrase.data(), phrase.size());
    if (!result || result[0] == '*')
        return std::nullopt;
    return std::string(result);
}

}  // namespace

std::optional<std::string> HashPassword(std::string_view password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt))
        return std::nullopt;
    return Crypt(password, salt);
}

bool VerifyPassword(std::string_view password, const std::string& hash)
{
    if (hash.empty())
        return false;
    auto computed = Crypt(password, hash.c_str());
    return computed && *computed == hash;
}

bool IsSingleUserAccount(std::string_view name)
{
    std::string_view builtin = kSingleUserAccount;
    if (name.size() != builtin.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(builtin[i])))
            return false;
    return true;
}

int AuthenticateUser(Connection& connection, std::string_view name, std::string_view password,
                     int64_t* user_id)
{
    auto rows = connection.Query("select user_id, name, password_hash from user where name = " +
                                 Quoted(connection, name));
    if (!rows || rows->Count() != 1 || !rows->Next())
        return 1;
    // The built-in account is the only one that logs in without a password.
    if (!IsSingleUserAccount(rows->Text(1)) && !VerifyPassword(password, rows->Text(2)))
        return 2;
    if (user_id)
        *user_id = rows->Int(0);
    return 0;
}

int64_t LoggedInUser() { return g_LoggedInUser.load(); }
void SetLoggedInUser(int64_t user_id) { g_LoggedInUser.store(user_id); }

}  // namespace lodestore

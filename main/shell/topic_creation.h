// Creating topics by name: the steps that creating a topic, a role and a
// scope share, wherever they are started. GUI thread.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

class wxWindow;

// The name as the store takes it: UTF-8, escaped for a quoted literal.
std::string EscapedTopicName(const wxString& name);

// The scopes without "Any scope" (0), which is no scope to store.
std::vector<int64_t> StorableScopes(std::vector<int64_t> scopes);

// "The topic could not be created."
void SayTopicNotCreated(wxWindow* parent);

// Whether the user may modify the topic now (read afresh: rights change).
bool MayModifyTopic(int64_t topicId);

// What the user chose for a name that readable topics already have; None
// when no readable topic has it.
enum class ExistingName { None, Reuse, MakeAnother, Cancelled };
ExistingName AskAboutExistingName(const std::string& escapedName, const wxString& question,
                                  wxWindow* parent);

// A topic made or taken by name. A topic taken that the user may not
// modify is left as it is: no scopes, class or note are given to it.
struct CreatedTopic {
    int64_t id = 0;  // 0: nothing could be made
    bool made = false;  // a new topic, not one taken by name
    bool writable = false;
};
CreatedTopic CreateTopicNamed(const std::string& escapedName, bool reuse, int64_t owner,
                              int64_t group, const char* rights, int64_t noteTemplate,
                              int64_t classId, std::vector<int64_t> scopes);

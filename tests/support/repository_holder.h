// Another process that has a single-user repository open, as a second
// window of the program would, until the test releases it.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class RepositoryHolder {
public:
    // Starts the process on the home folder's repository with the plug-in
    // of pluginDir and waits until it has the repository open or gave up.
    RepositoryHolder(const std::string& pluginDir, const std::string& home,
                     const std::string& database);
    ~RepositoryHolder();
    RepositoryHolder(const RepositoryHolder&) = delete;
    RepositoryHolder& operator=(const RepositoryHolder&) = delete;

    // What the process said: "held", or why it could not open the
    // repository.
    const std::string& Answer() const { return m_answer; }
    // Lets the process close the repository and waits for its end; its exit
    // code (-1 when it did not end normally).
    int Release();

private:
    pid_t m_pid = -1;
    int m_input = -1;
    std::string m_answer;
};

}  // namespace testsupport

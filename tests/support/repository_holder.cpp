/*
 * Spawns the holder program with pipes for its standard input and output: the constructor reads
 * its first line into the answer, and closing the kept write end tells it to let go. Release
 * closes that end and reaps the child.
 */
#include "repository_holder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

RepositoryHolder::RepositoryHolder(const std::string& pluginDir, const std::string& home,
                                   const std::string& database)
{
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const std::string plugin = pluginDir + "/Lodestore.so";
    const char* argv[] = {REPOSITORY_HOLDER_PROGRAM, plugin.c_str(), home.c_str(),
                          pluginDir.c_str(), database.c_str(), nullptr};
    if (posix_spawn(&m_pid, REPOSITORY_HOLDER_PROGRAM, &actions, nullptr,
                    const_cast<char* const*>(argv), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copies of the child's ends closed, a read returns 0 once the child exits,
    // and m_input is the only writer of its input.
    close(input[0]);
    close(output[1]);
    m_input = input[1];

    // The first line, or what came before the process ended or a minute
    // passed.
    pollfd ready{output[0], POLLIN, 0};
    char c;
    // Reads one byte at a time until a newline, end of input, an error or 60 seconds of silence; a
    // failed spawn skips it, leaving the answer empty.
    while (m_pid > 0 && poll(&ready, 1, 60000) == 1 && read(output[0], &c, 1) == 1 && c != '\n')
        m_answer += c;
    close(output[0]);
}

RepositoryHolder::~RepositoryHolder() { Release(); }

int RepositoryHolder::Release()
{
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
    if (m_pid <= 0)
        return -1;
    int status = 0;
    const pid_t ended = waitpid(m_pid, &status, 0);
    m_pid = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport

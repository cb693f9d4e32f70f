// What the C library's own search of PATH gives for a command that is not
// there: ENOENT, or EACCES where PATH names a directory this user may not
// search (root's PATH kept by a user's shell).  Tests that expect a
// program's "cannot execute" message take it from here.
#ifndef MORVALEN_EXECSEARCH_H
#define MORVALEN_EXECSEARCH_H

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The errno of execvp(3) for command, from a child that tries it.
inline int execvpError(const char *command)
{
  const pid_t child = fork();
  if (child == 0) {
    char *argv[] = {const_cast<char *>(command), nullptr};
    execvp(command, argv);
    _exit(errno & 0xff);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport

#endif

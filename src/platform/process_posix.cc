// Child processes on POSIX: fork and exec with an argument list, no shell.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/process.h"

namespace orvanex::host {

namespace {

// Writes all of `size` bytes to `fd`, as far as it goes (in the child, before exec).
void WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

Child StartProgram(const std::string& program, const CommandLine& line, const std::string& folder,
                   const std::string& outputPath, std::string& why) {
  const std::vector<std::string>& arguments = line.Words;
  const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (output < 0) {
    why = "cannot create " + outputPath + ": " + std::strerror(errno);
    return Child();
  }
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The child says on this pipe why it could not start; exec closes it.
  int report[2];
  if (input < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    why = std::string("cannot start a process: ") + std::strerror(errno);
    ::close(output);
    if (input >= 0) ::close(input);
    return Child();
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: a process group of its own, so that a stop meant for this
    // process's group (Ctrl-C in a terminal, a service manager's) does not cut
    // it off halfway; the stop signals as a fresh program has them; then the
    // door.
    ::setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    int step = 0;
    if (::chdir(folder.c_str()) != 0) {
      step = 1;
    } else if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0) {
      step = 2;
    } else {
      ::execv(program.c_str(), argv.data());
      step = 3;
    }
    const int error[2] = {step, errno};
    WriteAll(report[1], error, sizeof error);
    ::_exit(127);
  }
  const int forkError = errno;
  if (pid > 0) ::setpgid(pid, pid);  // as the child does, so that either comes first
  ::close(report[1]);
  ::close(output);
  ::close(input);
  if (pid < 0) {
    ::close(report[0]);
    why = std::string("cannot start a process: ") + std::strerror(forkError);
    return Child();
  }
  int error[2] = {0, 0};
  ssize_t got;
  do {
    got = ::read(report[0], error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const char* what = error[0] == 1 ? "cannot enter " : error[0] == 2 ? "cannot redirect for " : "cannot run ";
    why = what + (error[0] == 1 ? folder : program) + ": " + std::strerror(error[1]);
    return Child();
  }
  return Child{static_cast<std::intptr_t>(pid)};
}

std::optional<int> ChildEnded(Child& child) {
  if (!child.IsRunning()) return std::nullopt;
  int status = 0;
  const pid_t pid = ::waitpid(static_cast<pid_t>(child.Handle), &status, WNOHANG);
  if (pid == 0 || (pid < 0 && errno == EINTR)) return std::nullopt;
  child.Handle = -1;
  if (pid < 0) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

std::string FolderKey(const std::string& hostPath) {
  char* real = ::realpath(hostPath.c_str(), nullptr);
  if (real == nullptr) return hostPath;
  std::string key = real;
  std::free(real);
  return key;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

std::string ProgramBesideThisOne(const std::string& name) {
  const std::string self = ExecutablePath();
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  return self.substr(0, slash + 1) + name;
}

}  // namespace orvanex::host

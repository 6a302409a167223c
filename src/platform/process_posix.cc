// Child processes on POSIX: fork and exec with an argument list, no shell;
// the child's output goes into unlinked files of the temporary folder.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/host.h"
#include "platform/process.h"
#include "platform/queue_folder.h"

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

// A file of this process's alone: created in the temporary folder and
// unlinked at once, so that no name reaches it. -1 when it cannot be had.
int UnnamedFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern =
      std::string(folder != nullptr && folder[0] == '/' ? folder : "/tmp") + "/orvanex-door-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

// A start that failed at `step` with the system's `error`.
Started FailedStart(StartStep step, int error) { return Started{Child(), Status::Failed(error), step}; }

}  // namespace

void Child::CloseOnSystem() {
  for (std::intptr_t fd : {Output, Errors, Ended}) {
    if (fd != -1) ::close(static_cast<int>(fd));
  }
  Output = Errors = Ended = -1;
}

Started StartProgram(const HostPath& program, const CommandLine& line, const HostPath& folder,
                     const FileLock* lock) {
  const std::vector<std::string>& arguments = line.Words;
  Child child;
  const int output = UnnamedFile();
  const int errors = output < 0 ? -1 : UnnamedFile();
  if (output < 0 || errors < 0) {
    const int error = errno;
    if (output >= 0) ::close(output);
    return FailedStart(StartStep::OutputFiles, error);
  }
  child.Output = output;
  child.Errors = errors;
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The child says on `report` why it could not start (exec closes it); it
  // holds the write end of `ended` until it ends.
  int report[2];
  int ended[2];
  if (input < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    if (input >= 0) ::close(input);
    return FailedStart(StartStep::Process, error);
  }
  if (::pipe2(ended, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(input);
    ::close(report[0]);
    ::close(report[1]);
    return FailedStart(StartStep::Process, error);
  }
  const int lockFd = lock != nullptr && lock->Held() ? static_cast<int>(lock->Handle) : -1;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.Text().c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: a session of its own, so that no stop, hang-up or signal of
    // the terminal meant for this process reaches it; the signals as a fresh
    // program has them (the stops are blocked here until then); then the door.
    ::setsid();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    StartStep step = StartStep::Run;
    if (::chdir(folder.Text().c_str()) != 0) {
      step = StartStep::EnterFolder;
    } else if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(errors, 2) < 0) {
      step = StartStep::Redirect;
    } else if (::fcntl(ended[1], F_SETFD, 0) != 0 ||
               (lockFd >= 0 && ::fcntl(lockFd, F_SETFD, 0) != 0)) {
      step = StartStep::Redirect;
    } else {
      ::execv(program.Text().c_str(), argv.data());
    }
    const int error[2] = {static_cast<int>(step), errno};
    WriteAll(report[1], error, sizeof error);
    ::_exit(127);
  }
  const int forkError = errno;
  ::close(report[1]);
  ::close(ended[1]);
  ::close(input);
  if (pid < 0) {
    ::close(report[0]);
    ::close(ended[0]);
    return FailedStart(StartStep::Process, forkError);
  }
  int error[2] = {0, 0};
  ssize_t got;
  do {
    got = ::read(report[0], error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got > 0) {
    ::close(ended[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return FailedStart(static_cast<StartStep>(error[0]), error[1]);
  }
  child.Handle = static_cast<std::intptr_t>(pid);
  child.Ended = ended[0];
  return Started{std::move(child), Status::Done(), StartStep::Run};
}

std::optional<ChildEnd> ChildEnded(Child& child) {
  if (!child.IsRunning()) return std::nullopt;
  int status = 0;
  const pid_t pid = ::waitpid(static_cast<pid_t>(child.Handle), &status, WNOHANG);
  if (pid == 0 || (pid < 0 && errno == EINTR)) return std::nullopt;
  child.Handle = -1;
  if (child.Ended != -1) ::close(static_cast<int>(child.Ended));
  child.Ended = -1;
  if (pid > 0 && WIFEXITED(status)) return ChildEnd{WEXITSTATUS(status), 0};
  if (pid > 0 && WIFSIGNALED(status)) return ChildEnd{128 + WTERMSIG(status), WTERMSIG(status)};
  return ChildEnd{127, 0};
}

Result<Captured> ReadCaptured(std::intptr_t file, std::size_t limit) {
  Captured captured;
  const int fd = static_cast<int>(file);
  captured.Bytes.resize(std::min<std::size_t>(limit + 1, 64 * 1024));
  std::size_t have = 0;
  while (true) {
    if (have == captured.Bytes.size()) {
      if (have > limit) break;
      captured.Bytes.resize(std::min(limit + 1, have * 2));
    }
    const ssize_t got = ::pread(fd, captured.Bytes.data() + have, captured.Bytes.size() - have,
                                static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Result<Captured>::Failed(errno);
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  captured.Cut = have > limit;
  captured.Bytes.resize(std::min(have, limit));
  return Result<Captured>::Done(std::move(captured));
}

std::string FolderKey(const HostPath& hostPath) {
  // The folder's device and inode: one folder, whatever path reaches it
  // (a link, a mount of it elsewhere).
  struct stat info;
  if (::stat(hostPath.Text().c_str(), &info) == 0) {
    return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(info.st_ino));
  }
  char* real = ::realpath(hostPath.Text().c_str(), nullptr);
  if (real == nullptr) return hostPath.Text();
  std::string key = real;
  std::free(real);
  return key;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool IsRunnable(const HostPath& hostPath) {
  struct stat info;
  return ::stat(hostPath.Text().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(hostPath.Text().c_str(), X_OK) == 0;
}

long ProcessId() { return static_cast<long>(::getpid()); }

HostPath ProgramBesideThisOne(Host& host, const std::string& name) {
  const std::string self = host.ExecutablePath().Text();
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return HostPath();
  return HostPath(self.substr(0, slash + 1) + name);
}

}  // namespace orvanex::host

#include "os/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "os/posix/unix.h"

// The link names this program's file even once it has been replaced.
std::filesystem::path ThisProgram() { return "/proc/self/exe"; }

bool OpenPipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0; }

bool OpenSocketPair(int ends[2]) {
  return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
}

ssize_t SendWithoutWaiting(int fd, const void* bytes, std::size_t size) {
  return send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool DieWithParent() { return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0; }

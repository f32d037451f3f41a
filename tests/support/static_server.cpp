#include "static_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "screen_session.h"

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// What the last call that failed said, after what it was doing.
std::string Failed(const std::string& doing) { return doing + ": " + std::strerror(errno); }

// A socket closed when it goes out of scope.
struct Socket {
  int fd;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

}   // namespace

int FreeLoopbackPort() {
  const Socket probe{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (probe.fd < 0) {
    ADD_FAILURE() << Failed("no socket to find a free port with");
    return 0;
  }
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (bind(probe.fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    ADD_FAILURE() << Failed("no port of 127.0.0.1 to be had (bind)");
    return 0;
  }
  if (getsockname(probe.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << Failed("the port given is not told (getsockname)");
    return 0;
  }
  return ntohs(address.sin_port);
}

bool AnswersAt(int port) {
  const Socket probe{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (probe.fd < 0) return false;
  const sockaddr_in address = Loopback(port);
  return connect(probe.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::string StaticServer::Serve(const std::string& folder) {
  Stop();
  port = FreeLoopbackPort();
  if (port == 0) return "";
  const std::string number = std::to_string(port);
  log = std::filesystem::temp_directory_path() / ("lukuruutu-server-" + std::to_string(getpid()) + "-" + number);
  server = fork();
  if (server < 0) {
    ADD_FAILURE() << Failed("no process for the server (fork)");
    return "";
  }
  if (server == 0) {
    const int written = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (written >= 0) {
      dup2(written, STDOUT_FILENO);
      dup2(written, STDERR_FILENO);
    }
    execlp("python3", "python3", "-u", "-m", "http.server", number.c_str(), "--bind", "127.0.0.1", "--directory",
           folder.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "python3 did not start: %s\n", std::strerror(errno));
    _exit(127);
  }
  // The port was free when the system gave it, and may have been taken
  // since: a server that cannot have it ends, and says why in its log. One
  // that has it says so there before it serves (unbuffered: -u), which an
  // answer at the port alone would not tell, whoever else answered there.
  int status = 0;
  bool ended = false;
  std::string said;
  const bool settled = Eventually([&] {
    ended = waitpid(server, &status, WNOHANG) == server;
    std::ifstream in(log);
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ended || (said.find("Serving HTTP on") != std::string::npos && AnswersAt(port));
  });
  const bool answers = settled && !ended;
  if (answers) return "http://127.0.0.1:" + number + "/";
  if (ended) server = -1;
  ADD_FAILURE() << "the server of " << folder << " did not start on port " << port
                << (ended ? " (it ended)" : " (it never answered)") << "; it said:\n"
                << said;
  Stop();
  return "";
}

bool StaticServer::Hold() {
  const int at = port;
  Stop();
  port = at;
  held = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (held < 0) {
    ADD_FAILURE() << Failed("no socket to hold the port with");
    return false;
  }
  // The stopped server's connections may linger at the port (TIME_WAIT).
  const int yes = 1;
  setsockopt(held, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const sockaddr_in address = Loopback(port);
  if (bind(held, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(held, 64) != 0) {
    ADD_FAILURE() << Failed("port " + std::to_string(port) + " was not to be held (bind, listen)");
    return false;
  }
  return true;
}

void StaticServer::Stop() {
  if (held >= 0) {
    close(held);
    held = -1;
  }
  if (server > 0) {
    if (kill(server, SIGTERM) != 0) ADD_FAILURE() << Failed("the server was not stopped (kill)");
    if (waitpid(server, nullptr, 0) != server) ADD_FAILURE() << Failed("the server's end was not seen (waitpid)");
    server = -1;
  }
  if (!log.empty()) {
    std::error_code ignored;   // the log may never have been written
    std::filesystem::remove(log, ignored);
    log.clear();
  }
}

// A folder served over HTTP from this machine, as any static host would
// serve it: Python's http.server on the loopback address, at a port that the
// system gives out; or, at the same port, a network that takes requests and
// never answers. Every step that can fail (the port, the server's start)
// is checked and, failing, said in the test's failure.
#pragma once

#include <sys/types.h>

#include <string>

class StaticServer {
 public:
  StaticServer() = default;
  ~StaticServer() { Stop(); }
  StaticServer(const StaticServer&) = delete;
  StaticServer& operator=(const StaticServer&) = delete;

  // Serves folder and gives the URL of its root, "http://127.0.0.1:PORT/",
  // once the server answers there; "", with a failure that says why, when
  // no port was to be had or the server did not start on it.
  std::string Serve(const std::string& folder);
  // The server stopped and, at the port it served, a socket that listens and never
  // reads: the system accepts each connection and the request waits for
  // ever, as behind a network that has stopped answering. False, with a
  // failure, when the port cannot be had.
  bool Hold();
  // The network gone: nothing answers at the address any more.
  void Stop();

 private:
  pid_t server = -1;
  int port = 0;
  int held = -1;     // Hold's socket
  std::string log;   // where the server writes, read back when it does not start
};

// A port of the loopback address that no socket holds, as a bind to port 0
// is given one; 0, with a failure that says why, when none was given.
int FreeLoopbackPort();

// Whether something accepts a connection at port of the loopback address.
bool AnswersAt(int port);

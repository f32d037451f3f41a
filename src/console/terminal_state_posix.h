// The terminal's state that the signal handlers share with the main line:
// whether the game holds the terminal in its mode, how to give it back, and
// the note that the screen was lost. Everything declared here is safe to
// call from the main line at any time; what the handlers run is inside.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

constexpr int StandardInput = STDIN_FILENO;
constexpr int StandardOutput = STDOUT_FILENO;

// Retries a system call that a signal interrupted.
template <typename Call>
auto Retry(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// Called once, first: makes descriptors 0 to 2 valid, notes whether input
// and output are terminals, opens what the handlers use and installs them,
// waits to be in the foreground, and takes the terminal. Ends the process
// with status 2 and a line on standard error when standard input is a
// terminal that is not this process's controlling terminal.
void StartTerminal();

// The final give-back, from every way out that runs on the main line: the
// keys still arriving are drained (a paste may outlast the kernel's queue),
// the rest discarded, the mode and auto-wrap restored; no handler takes the
// terminal again afterwards. Harmless to call more than once.
void GiveUpTerminal();

// Takes the terminal, from the main line, once the game is in the
// foreground again without having been told (a shell's fg of a job running
// in the background sends no SIGCONT).
void TakeTerminalAgain();

// Whether the game may be in the background: false from the start in the
// foreground until a continue finds it in the background. Only a continue
// moves a job to the background, so output need look no more often.
bool MayBeInBackground();

// Whether this process may use the terminal on fd now: it is no terminal,
// one that is not this session's, or one whose foreground is this process's
// group. Otherwise it stops, as the kernel stops a background job that
// touches its terminal, with the terminal given back, until continued; true
// once it is in the foreground again, false if it cannot be stopped (an
// orphaned group), which leaves it in the background for good.
bool AwaitForeground(int fd);

// The read end of the pipe that a handler writes a byte into when the screen
// was lost (a continue, a change of the window's size): a wait for a key
// polls it too.
int ScreenLostFd();

// Whether the window may have changed size since the last call.
bool TakeSizeStale();

// Whether this process's group is the terminal's foreground process group.
bool InForegroundOn(int terminalFd);

// Where the game writes its output: a terminal or a pipe opened anew for
// the game alone, non-blocking, so that a write can wait for its reader and
// read keys meanwhile; standard output itself where that is neither or could
// not be opened so (a socket among them, which is written without waiting
// all the same).
int OutputFd();

// Writes what of bytes the output takes now, as a non-blocking write() does
// on OutputFd, from the main line (or the continue handler's redraw): first
// the rest of a sequence that a handler's write cut short, if any, and else
// nothing (-1, EAGAIN). Until the game's own character or sequence that a write
// cut is whole, the signals whose handlers write to the terminal and go on
// (stop and continue) wait: none of their sequences lands inside it.
// bytes must stay in place until they are all written.
ssize_t WriteOutput(const char* bytes, std::size_t count);

// Whether standard input and output are terminals, as StartTerminal found.
bool InputIsTerminal();
bool OutputIsTerminal();

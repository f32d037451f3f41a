// The one failure the game reports: no memory for a search record.
#pragma once

// Gives the terminal back, writes "Runtime error 203 at $..." with the code
// addresses of the call stack to standard error and exits with status 203.
[[noreturn]] void ReportOutOfMemory();

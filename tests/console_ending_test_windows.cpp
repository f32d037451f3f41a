// Every way the Windows build ends, in a console of its own: the game is
// started in this program's console, played to its first screen and ended,
// and the console is then looked at as the next program would find it: both
// modes as they were before the game (the output's wrap at the last column
// among them), no key typed for the game left waiting, and, after a control
// event, the screen as the event found it.
//
// The control events are delivered as the console itself delivers them: by
// a thread started in the game at the system's CtrlRoutine with the event as
// its argument. GenerateConsoleCtrlEvent cannot be used: Wine, where these
// tests run, sends nothing but Ctrl+C by it. The game's main thread is held
// while the event is delivered, so that what is found afterwards is the
// handler's doing and the default handling's, not a key read meanwhile.
//
// This program needs a console that it owns: started without one (as ctest
// starts it under Wine, on pipes), it starts itself again in a new console
// with no window, and ends with that run's status.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr wchar_t InOwnConsole[] = L"--in-own-console";
constexpr char ScoreLine[] = "Koneen pisteet";   // the first screen's last line
constexpr DWORD EndWithinMs = 10000;
constexpr DWORD StatusOfAnEnd = 2;   // input ended, or output failed

// Under Wine the default handling ends a process with status 0, not with
// the status Windows gives it.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring Folder(std::wstring path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

// The game beside this program's folder: build-windows/lukuruutu.exe for
// build-windows/tests/.
std::wstring GamePath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring tests = Folder(self);
  return Folder(tests.substr(0, tests.size() - 1)) + L"lukuruutu.exe";
}

// The console's own address of the handling of control events: kernelbase's
// where it has one, kernel32's on older systems. It is the same in the game,
// which loads the same system libraries at the same place.
LPTHREAD_START_ROUTINE CtrlRoutine() {
  for (const wchar_t* library : {L"kernelbase.dll", L"kernel32.dll"}) {
    HMODULE module = GetModuleHandleW(library);
    if (module == nullptr) continue;
    if (FARPROC routine = GetProcAddress(module, "CtrlRoutine"))
      return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(routine));
  }
  return nullptr;
}

HANDLE OpenConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                     OPEN_EXISTING, 0, nullptr);
}

INPUT_RECORD Key(wchar_t character, WORD virtualKey, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  return record;
}

// Presses and releases of the keys of text, as the keyboard makes them;
// "\x1b" is Escape.
std::vector<INPUT_RECORD> Keys(const std::wstring& text) {
  std::vector<INPUT_RECORD> records;
  for (wchar_t character : text) {
    const WORD virtualKey = character == L'\x1b' ? VK_ESCAPE : static_cast<WORD>(towupper(character));
    records.push_back(Key(character, virtualKey, true));
    records.push_back(Key(character, virtualKey, false));
  }
  return records;
}

// The first row of after that differs from before's, or nothing.
std::string FirstChange(const std::wstring& before, const std::wstring& after) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size()) {
    const std::size_t end = after.find(L'\n', start);
    std::wstring row = after.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (before.compare(start, row.size() + 1, row + L"\n") != 0 &&
        (end != std::wstring::npos || before.substr(start) != row)) {
      std::string narrow;
      for (wchar_t character : row) narrow += character < 0x80 ? static_cast<char>(character) : '?';
      return narrow;
    }
    if (end == std::wstring::npos) return "";
    start = end + 1;
  }
  return before.size() == after.size() ? "" : "(a different length)";
}

// The ways the game ends that this program makes.
enum class Way { ControlEvent, EscapeAndAMove, EndOfInput, FailedWrite };

struct Ending {
  const char* name;
  Way way;
  DWORD event;   // for a control event
};

class ConsoleEnding : public testing::TestWithParam<Ending> {
 protected:
  void SetUp() override {
    input = OpenConsole(L"CONIN$");
    output = OpenConsole(L"CONOUT$");
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    FlushConsoleInputBuffer(input);
    Blank();
    ASSERT_TRUE(GetConsoleMode(input, &inputBefore));
    ASSERT_TRUE(GetConsoleMode(output, &outputBefore));
    // What the game changes must be there to be changed back.
    ASSERT_TRUE(inputBefore & ENABLE_PROCESSED_INPUT);
    ASSERT_TRUE(outputBefore & ENABLE_WRAP_AT_EOL_OUTPUT);
  }

  void TearDown() override {
    if (game.hProcess != nullptr) {
      if (WaitForSingleObject(game.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(game.hProcess, 1);
      WaitForSingleObject(game.hProcess, EndWithinMs);
      CloseHandle(game.hThread);
      CloseHandle(game.hProcess);
    }
    // The next case starts from the modes this one found.
    SetConsoleMode(input, inputBefore);
    SetConsoleMode(output, outputBefore);
    for (HANDLE handle : {input, output, pipeOurs, pipeGames})
      if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }

  // Starts the game on the console, or with one of its streams a pipe whose
  // other end is ours.
  void StartGame(Way way) {
    HANDLE gameInput = input;
    HANDLE gameOutput = output;
    if (way == Way::EndOfInput || way == Way::FailedWrite) {
      SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
      HANDLE read = nullptr;
      HANDLE write = nullptr;
      ASSERT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
      pipeOurs = way == Way::EndOfInput ? write : read;
      pipeGames = way == Way::EndOfInput ? read : write;
      SetHandleInformation(pipeOurs, HANDLE_FLAG_INHERIT, 0);
      (way == Way::EndOfInput ? gameInput : gameOutput) = pipeGames;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = gameInput;
    startup.hStdOutput = gameOutput;
    startup.hStdError = output;
    std::wstring path = GamePath();
    std::wstring command = L"\"" + path + L"\"";
    // In this console, in this process group: a new group would get no event.
    ASSERT_TRUE(
        CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &game))
        << "cannot start " << std::string(path.begin(), path.end()) << ": error " << GetLastError();
    if (pipeGames != nullptr) {
      CloseHandle(pipeGames);
      pipeGames = nullptr;
    }
  }

  // The last case's screen gone: the first screen found is this game's.
  void Blank() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(output, L' ', cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(output, COORD{0, 0});
  }

  // What the console's window shows, row by row.
  std::wstring Screen() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    std::wstring shown;
    const SMALL_RECT& window = info.srWindow;
    const auto width = static_cast<DWORD>(window.Right - window.Left + 1);
    std::wstring row(width, L' ');
    for (SHORT y = window.Top; y <= window.Bottom; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(output, row.data(), width, COORD{window.Left, y}, &read);
      shown += row.substr(0, read) + L"\n";
    }
    shown += L"cursor " + std::to_wstring(info.dwCursorPosition.X) + L"," + std::to_wstring(info.dwCursorPosition.Y);
    return shown;
  }

  // Whether the game's first screen is there within the time: on the
  // console, or among the bytes of its output pipe.
  bool AwaitFirstScreen(Way way) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    std::string piped;
    while (std::chrono::steady_clock::now() < end) {
      if (way == Way::FailedWrite) {
        char bytes[4096];
        DWORD got = 0;
        if (!ReadFile(pipeOurs, bytes, sizeof bytes, &got, nullptr) || got == 0) return false;
        piped.append(bytes, got);
        if (piped.find(ScoreLine) != std::string::npos) return true;
      } else {
        std::wstring shown = Screen();
        if (std::string(shown.begin(), shown.end()).find(ScoreLine) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
      }
    }
    return false;
  }

  void Type(const std::wstring& text) {
    std::vector<INPUT_RECORD> records = Keys(text);
    DWORD written = 0;
    WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
  }

  DWORD InputMode() {
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    return mode;
  }
  DWORD OutputMode() {
    DWORD mode = 0;
    GetConsoleMode(output, &mode);
    return mode;
  }

  DWORD KeysWaiting() {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input, &count);
    return count;
  }

  // The game's status once it has ended, or nothing.
  bool Ended(DWORD& status) {
    if (WaitForSingleObject(game.hProcess, EndWithinMs) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(game.hProcess, &status);
    return true;
  }

  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE pipeOurs = nullptr;    // our end of the game's piped stream
  HANDLE pipeGames = nullptr;   // the game's, closed here once it has started
  DWORD inputBefore = 0;
  DWORD outputBefore = 0;
  PROCESS_INFORMATION game{};
};

TEST_P(ConsoleEnding, GivesTheConsoleBack) {
  const Ending& ending = GetParam();
  StartGame(ending.way);
  ASSERT_NE(game.hProcess, nullptr);
  ASSERT_TRUE(AwaitFirstScreen(ending.way)) << "no first screen";
  // The game's own modes while it plays: there is something to give back.
  if (ending.way != Way::EndOfInput) {
    EXPECT_NE(InputMode(), inputBefore);
  }
  if (ending.way != Way::FailedWrite) {
    EXPECT_NE(OutputMode(), outputBefore);
  }

  DWORD status = 0;
  std::wstring shown;
  switch (ending.way) {
    case Way::ControlEvent: {
      LPTHREAD_START_ROUTINE routine = CtrlRoutine();
      ASSERT_NE(routine, nullptr) << "no CtrlRoutine in kernelbase or kernel32";
      // Held, the game reads none of the keys typed now: they wait for the
      // ending to discard them.
      ASSERT_NE(SuspendThread(game.hThread), static_cast<DWORD>(-1));
      Type(L"x5");
      shown = Screen();
      HANDLE thread = CreateRemoteThread(game.hProcess, nullptr, 0, routine,
                                         reinterpret_cast<void*>(static_cast<ULONG_PTR>(ending.event)), 0, nullptr);
      ASSERT_NE(thread, nullptr) << "error " << GetLastError();
      CloseHandle(thread);
      ASSERT_TRUE(Ended(status)) << "the game goes on after the event";
      EXPECT_EQ(status, UnderWine() ? 0 : static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
      EXPECT_EQ(FirstChange(shown, Screen()), "") << "the screen was written after the event";
      break;
    }
    case Way::EscapeAndAMove:
      // The first legal digit ends the game; the rest are typed for it.
      Type(
          L"\x1b"
          L"123456789xxxx");
      ASSERT_TRUE(Ended(status)) << "the game goes on after Escape and every digit";
      EXPECT_EQ(status, 0U);
      break;
    case Way::EndOfInput:
      CloseHandle(pipeOurs);
      pipeOurs = nullptr;
      ASSERT_TRUE(Ended(status)) << "the game goes on after its input ended";
      EXPECT_EQ(status, StatusOfAnEnd);
      break;
    case Way::FailedWrite:
      // The keys are there before the output fails, whichever write of the
      // game's it is that fails: the hint's, or the end of the first screen.
      ASSERT_NE(SuspendThread(game.hThread), static_cast<DWORD>(-1));
      Type(L"xxxx");
      CloseHandle(pipeOurs);
      pipeOurs = nullptr;
      ResumeThread(game.hThread);
      ASSERT_TRUE(Ended(status)) << "the game goes on after a failed write";
      EXPECT_EQ(status, StatusOfAnEnd);
      break;
  }
  EXPECT_EQ(InputMode(), inputBefore) << "the input's mode not given back";
  EXPECT_EQ(OutputMode(), outputBefore) << "the output's mode not given back";
  EXPECT_EQ(KeysWaiting(), 0U) << "keys typed for the game left for the next program";
}

// Ctrl+C is a key while the game plays, but an event sent on purpose (from
// another program on the console) ends it as Ctrl+Break does.
const Ending Endings[] = {
    {"CtrlBreak", Way::ControlEvent, CTRL_BREAK_EVENT},
    {"Close", Way::ControlEvent, CTRL_CLOSE_EVENT},
    {"Logoff", Way::ControlEvent, CTRL_LOGOFF_EVENT},
    {"Shutdown", Way::ControlEvent, CTRL_SHUTDOWN_EVENT},
    {"CtrlCEvent", Way::ControlEvent, CTRL_C_EVENT},
    {"EscapeAndAMove", Way::EscapeAndAMove, 0},
    {"EndOfInput", Way::EndOfInput, 0},
    {"FailedWrite", Way::FailedWrite, 0},
};

INSTANTIATE_TEST_SUITE_P(, ConsoleEnding, testing::ValuesIn(Endings),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// This program again, in a new console of its own without a window, its
// output on this one's streams.
int RunInOwnConsole() {
  std::wstring command = std::wstring(GetCommandLineW()) + L" " + InOwnConsole;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION run{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &run)) {
    std::fprintf(stderr, "cannot start in a console of its own: error %lu\n", GetLastError());
    return 1;
  }
  WaitForSingleObject(run.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(run.hProcess, &status);
  return static_cast<int>(status);
}

}   // namespace

int main(int argc, char** argv) {
  bool inOwnConsole = false;
  int argumentCount = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &argumentCount);
  for (int i = 1; i < argumentCount; ++i) inOwnConsole = inOwnConsole || std::wstring(arguments[i]) == InOwnConsole;
  LocalFree(arguments);
  if (!inOwnConsole) return RunInOwnConsole();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The console: the output rules on the in-memory screen, and the key decoder
// fed the bytes that terminals send.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/key_event_codes.h"
#include "game_fixture.h"

namespace {

// ---------------------------------------------------------------- output

TEST(ConsoleOutput, FieldWidthsRightAlignAndNeverCut) {
  TestConsole screen(80, 25);
  WriteNumber(-15, 6);
  EndLine();
  WriteText("####", 6);
  EndLine();
  WriteChar(' ', 7);
  EndLine();
  WriteNumber(123456, 3);
  WriteText("abc", 0);
  WriteChar('!', 0);
  EndLine();
  WriteNumber(0, 1);
  EndLine();
  EXPECT_EQ(screen.Line(1), "   -15");
  EXPECT_EQ(screen.Line(2), "  ####");
  EXPECT_EQ(screen.Line(3), "       ");
  EXPECT_EQ(screen.Line(4), "123456abc!");
  EXPECT_EQ(screen.Line(5), "0");
}

TEST(ConsoleOutput, WindowsCodePageReachesTheScreenAsUnicode) {
  TestConsole screen(80, 25);
  WriteText("t\xE4hte\xE4 \x80", 0);
  EXPECT_EQ(screen.Line(1), "tähteä €");
  EXPECT_EQ(screen.CursorColumn(), 9);   // each byte one cell
}

// Writing into the last column moves the cursor on at once, so an EndLine
// after a full row leaves an empty row.
TEST(ConsoleOutput, LastColumnWrapsAtOnce) {
  struct Case {
    int width;
    std::vector<std::string> lines;
    int cursorRow;
  };
  const std::string text(80, 'x');
  for (const Case& c :
       {Case{80, {text, "n", ""}, 3}, Case{81, {text + "n", "", ""}, 3}, Case{82, {text + "n", "", ""}, 2}}) {
    TestConsole screen(c.width, 5);
    WriteText(text + "n", 0);
    EndLine();
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(screen.Line(row), c.lines[row - 1]) << c.width;
    EXPECT_EQ(screen.CursorRow(), c.cursorRow) << c.width;
    EXPECT_EQ(screen.CursorColumn(), 1) << c.width;
  }
}

TEST(ConsoleOutput, PaddingWrapsLikeText) {
  TestConsole screen(10, 5);
  WriteText("abcdefgh", 0);
  WriteNumber(7, 4);   // three blanks and 7 straddle the edge
  EXPECT_EQ(screen.Line(1), "abcdefgh  ");
  EXPECT_EQ(screen.Line(2), " 7");
}

TEST(ConsoleOutput, BottomRowScrollsAndTheCursorStaysThere) {
  TestConsole screen(10, 3);
  for (const char* text : {"one", "two", "three", "four"}) {
    WriteText(text, 0);
    EndLine();
  }
  EXPECT_EQ(screen.Line(1), "three");
  EXPECT_EQ(screen.Line(2), "four");
  EXPECT_EQ(screen.Line(3), "");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ConsoleOutput, ClearScreenBlanksAllAndHomesTheCursor) {
  TestConsole screen(10, 3);
  WriteText("abc", 0);
  EndLine();
  WriteText("de", 0);
  ClearScreen();
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(screen.Line(row), "");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  WriteText("123456789", 0);   // the column count starts again after a clear
  WriteText("0", 0);
  EXPECT_EQ(screen.CursorRow(), 2);
}

// ---------------------------------------------------------------- keys

std::vector<int> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<int> codes;
  auto drain = [&] {
    while (decoder.HasKey()) codes.push_back(decoder.TakeKey());
  };
  for (char byte : bytes) {
    decoder.Feed(static_cast<std::uint8_t>(byte));
    drain();
  }
  decoder.Flush();   // the end of the input
  drain();
  EXPECT_FALSE(decoder.InSequence());
  return codes;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

class KeyDecoding : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesThePcKeyCodes) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().codes); }

std::string Name(const testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(CharacterKeys, KeyDecoding, testing::Values(
    KeyCase{"Digit", "5", {53}},
    KeyCase{"Letter", "x", {120}},
    KeyCase{"Enter", "\r", {13}},
    KeyCase{"BackspaceAsDel", "\x7f", {8}},
    KeyCase{"BackspaceAsBs", "\b", {8}},
    KeyCase{"Tab", "\t", {9}},
    KeyCase{"CtrlC", "\x03", {3}},
    KeyCase{"CtrlZ", "\x1a", {26}},
    KeyCase{"CtrlS", "\x13", {19}},
    KeyCase{"CtrlSpace", std::string("\0", 1), {0, 3}},
    KeyCase{"AUmlaut", "ä", {228}},
    KeyCase{"OUmlaut", "ö", {246}},
    KeyCase{"ARing", "å", {229}},
    KeyCase{"CapitalAUmlaut", "Ä", {196}},
    KeyCase{"Euro", "€", {128}},
    KeyCase{"OutsideTheCodePage", "😀", {'?'}},
    KeyCase{"Cyrillic", "ж", {'?'}}), Name);

INSTANTIATE_TEST_SUITE_P(Escape, KeyDecoding, testing::Values(
    KeyCase{"Alone", "\x1b", {27}},
    KeyCase{"Twice", "\x1b\x1b", {27, 27}},
    KeyCase{"ThenDigit", "\x1b" "5", {27, 53}},
    KeyCase{"ThenLetter", "\x1bx", {27, 120}},
    KeyCase{"ThenArrow", "\x1b\x1b[A", {27, 0, 72}},
    KeyCase{"ThenUtf8", "\x1bä", {27, 228}}), Name);

INSTANTIATE_TEST_SUITE_P(SpecialKeys, KeyDecoding, testing::Values(
    KeyCase{"UpCsi", "\x1b[A", {0, 72}},       KeyCase{"UpSs3", "\x1bOA", {0, 72}},
    KeyCase{"DownCsi", "\x1b[B", {0, 80}},     KeyCase{"DownSs3", "\x1bOB", {0, 80}},
    KeyCase{"RightCsi", "\x1b[C", {0, 77}},    KeyCase{"RightSs3", "\x1bOC", {0, 77}},
    KeyCase{"LeftCsi", "\x1b[D", {0, 75}},     KeyCase{"LeftSs3", "\x1bOD", {0, 75}},
    KeyCase{"HomeCsi", "\x1b[H", {0, 71}},     KeyCase{"HomeSs3", "\x1bOH", {0, 71}},
    KeyCase{"HomeVt", "\x1b[1~", {0, 71}},     KeyCase{"HomeRxvt", "\x1b[7~", {0, 71}},
    KeyCase{"EndCsi", "\x1b[F", {0, 79}},      KeyCase{"EndSs3", "\x1bOF", {0, 79}},
    KeyCase{"EndVt", "\x1b[4~", {0, 79}},      KeyCase{"EndRxvt", "\x1b[8~", {0, 79}},
    KeyCase{"Insert", "\x1b[2~", {0, 82}},     KeyCase{"Delete", "\x1b[3~", {0, 83}},
    KeyCase{"PageUp", "\x1b[5~", {0, 73}},     KeyCase{"PageDown", "\x1b[6~", {0, 81}},
    KeyCase{"F1Ss3", "\x1bOP", {0, 59}},       KeyCase{"F4Ss3", "\x1bOS", {0, 62}},
    KeyCase{"F1Vt", "\x1b[11~", {0, 59}},      KeyCase{"F2Vt", "\x1b[12~", {0, 60}},
    KeyCase{"F3Vt", "\x1b[13~", {0, 61}},      KeyCase{"F4Vt", "\x1b[14~", {0, 62}},
    KeyCase{"F1Linux", "\x1b[[A", {0, 59}},    KeyCase{"F4Linux", "\x1b[[D", {0, 62}},
    KeyCase{"F5Linux", "\x1b[[E", {0, 63}},    KeyCase{"F5", "\x1b[15~", {0, 63}},
    KeyCase{"F6", "\x1b[17~", {0, 64}},        KeyCase{"F7", "\x1b[18~", {0, 65}},
    KeyCase{"F8", "\x1b[19~", {0, 66}},        KeyCase{"F9", "\x1b[20~", {0, 67}},
    KeyCase{"F10", "\x1b[21~", {0, 68}},       KeyCase{"F11", "\x1b[23~", {0, 133}},
    KeyCase{"F12", "\x1b[24~", {0, 134}},      KeyCase{"ShiftTab", "\x1b[Z", {0, 15}}), Name);

INSTANTIATE_TEST_SUITE_P(Modified, KeyDecoding, testing::Values(
    KeyCase{"CtrlUp", "\x1b[1;5A", {0, 141}},
    KeyCase{"ShiftRight", "\x1b[1;2C", {0, 77}},
    KeyCase{"AltPageUp", "\x1b[5;3~", {0, 153}},
    KeyCase{"CtrlAltDelete", "\x1b[3;7~", {0, 163}},
    KeyCase{"ShiftF1Ss3", "\x1bO2P", {0, 84}},
    KeyCase{"CtrlF1Csi", "\x1b[1;5P", {0, 94}},
    KeyCase{"CtrlF5", "\x1b[15;5~", {0, 98}},
    KeyCase{"AltF12", "\x1b[24;3~", {0, 140}},
    KeyCase{"RxvtShiftUp", "\x1b[a", {0, 72}},
    KeyCase{"RxvtCtrlLeft", "\x1bOd", {0, 115}},
    KeyCase{"RxvtShiftDelete", "\x1b[3$", {0, 83}},
    KeyCase{"RxvtCtrlPageUp", "\x1b[5^", {0, 132}}), Name);

INSTANTIATE_TEST_SUITE_P(Keypad, KeyDecoding, testing::Values(
    KeyCase{"Zero", "\x1bOp", {'0'}},
    KeyCase{"One", "\x1bOq", {'1'}},
    KeyCase{"Nine", "\x1bOy", {'9'}},
    KeyCase{"Enter", "\x1bOM", {13}},
    KeyCase{"Minus", "\x1bOm", {'-'}}), Name);

// Unknown or broken input: consumed whole, never a lone 27 or a digit, and
// never losing the byte that cut it short.
INSTANTIATE_TEST_SUITE_P(Malformed, KeyDecoding, testing::Values(
    KeyCase{"UnknownNumber", "\x1b[99~", {0, UnknownKey}},
    KeyCase{"UnknownFinal", "\x1b[1;5X", {0, UnknownKey}},
    KeyCase{"PrivateMarker", "\x1b[?1;2c", {0, UnknownKey}},
    KeyCase{"ThreeParameters", "\x1b[1;2;3A", {0, UnknownKey}},
    KeyCase{"UnknownSs3", "\x1bOz", {0, UnknownKey}},
    KeyCase{"HugeParameter", "\x1b[99999999999999999999~", {0, UnknownKey}},
    KeyCase{"CutAtEnd", "\x1b[1;5", {0, UnknownKey}},
    KeyCase{"CsiCutAtEnd", "\x1b[", {0, UnknownKey}},
    KeyCase{"Ss3CutAtEnd", "\x1bO", {0, UnknownKey}},
    KeyCase{"LinuxCutAtEnd", "\x1b[[", {0, UnknownKey}},
    KeyCase{"CutByControl", "\x1b[1\r", {0, UnknownKey, 13}},
    KeyCase{"CutByEscape", "\x1b[1\x1b[A", {0, UnknownKey, 0, 72}},
    KeyCase{"CutByNul", std::string("\x1b[1\0", 4), {0, UnknownKey, 0, 3}},
    KeyCase{"Utf8CutAtEnd", "\xc3", {'?'}},
    KeyCase{"Utf8CutByDigit", "\xc3" "5", {'?', 53}},
    KeyCase{"Utf8CutByEscape", "\xe2\x82\x1b", {'?', 27}},
    KeyCase{"Overlong", "\xe0\x80\xb1", {'?'}},
    KeyCase{"Surrogate", "\xed\xa0\x80", {'?'}},
    KeyCase{"StrayContinuation", "\x80" "1", {'?', 49}},
    KeyCase{"NeverUtf8", "\xff", {'?'}}), Name);
// clang-format on

// ---------------------------------------------------------------- Windows key events

// A key event and the bytes a terminal sends for the same key: both must give
// the same codes, the codes written here.
struct SameKey {
  const char* name;
  KeyPress press;
  std::string terminalBytes;   // what a Linux terminal sends; empty: nothing at all
  std::vector<int> codes;
};

void PrintTo(const SameKey& key, std::ostream* out) { *out << key.name; }

std::vector<int> CodesOf(const KeyPress& press) {
  std::uint8_t codes[2];
  int count = CodesOfKeyPress(press, codes);
  return std::vector<int>(codes, codes + count);
}

class WindowsKeyEvent : public testing::TestWithParam<SameKey> {};

TEST_P(WindowsKeyEvent, GivesTheCodesOfTheSameKeyInATerminal) {
  const SameKey& key = GetParam();
  EXPECT_EQ(CodesOf(key.press), key.codes);
  EXPECT_EQ(Decode(key.terminalBytes), key.codes);
}

using namespace windows;
constexpr std::uint32_t Shift = ShiftPressed, Ctrl = LeftCtrlPressed, Alt = LeftAltPressed;
KeyPress Pressed(std::uint16_t virtualKey, char16_t character = 0, std::uint32_t controlKeys = 0) {
  return KeyPress{true, virtualKey, character, controlKeys};
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, WindowsKeyEvent, testing::Values(
    SameKey{"Digit", Pressed('5', u'5'), "5", {53}},
    SameKey{"KeypadDigitWithNumLock", Pressed(0x65, u'5'), "\x1bOu", {53}},
    SameKey{"Letter", Pressed('X', u'x'), "x", {120}},
    SameKey{"AUmlaut", Pressed(0xDE, u'ä'), "ä", {228}},
    SameKey{"Euro", Pressed('E', u'€', Ctrl | RightAltPressed), "€", {128}},
    SameKey{"AltGrAt", Pressed('2', u'@', Ctrl | RightAltPressed), "@", {64}},
    SameKey{"Cyrillic", Pressed('K', u'ж'), "ж", {'?'}},
    SameKey{"Escape", Pressed(VkEscape, u'\x1b'), "\x1b", {27}},
    SameKey{"EscapeWithoutItsCharacter", Pressed(VkEscape), "\x1b", {27}},   // as Wine reports it
    SameKey{"NulAsWineReportsIt", Pressed('2', 0, Ctrl | Shift), std::string("\0", 1), {0, 3}},
    SameKey{"Enter", Pressed(VkReturn, u'\r'), "\r", {13}},
    SameKey{"CtrlEnter", Pressed(VkReturn, u'\n', Ctrl), "\r", {13}},
    SameKey{"Backspace", Pressed(0x08, u'\b'), "\x7f", {8}},
    SameKey{"CtrlBackspace", Pressed(0x08, 0x7F, Ctrl), "\b", {8}},
    SameKey{"Tab", Pressed(VkTab, u'\t'), "\t", {9}},
    SameKey{"ShiftTab", Pressed(VkTab, u'\t', Shift), "\x1b[Z", {0, 15}},
    SameKey{"CtrlC", Pressed('C', 3, Ctrl), "\x03", {3}},
    SameKey{"CtrlZ", Pressed('Z', 26, Ctrl), "\x1a", {26}},
    SameKey{"CtrlSpace", Pressed(VkSpace, u' ', Ctrl), std::string("\0", 1), {0, 3}},
    SameKey{"CtrlTwo", Pressed('2', 0, Ctrl), std::string("\0", 1), {0, 3}},
    SameKey{"AltX", Pressed('X', u'x', Alt), "\x1bx", {27, 120}},
    SameKey{"Up", Pressed(VkUp), "\x1b[A", {0, 72}},
    SameKey{"Down", Pressed(VkDown), "\x1b[B", {0, 80}},
    SameKey{"Left", Pressed(VkLeft), "\x1b[D", {0, 75}},
    SameKey{"Right", Pressed(VkRight), "\x1b[C", {0, 77}},
    SameKey{"Home", Pressed(VkHome), "\x1b[H", {0, 71}},
    SameKey{"KeypadHomeWithoutNumLock", Pressed(VkHome), "\x1b[1~", {0, 71}},
    SameKey{"End", Pressed(VkEnd), "\x1b[F", {0, 79}},
    SameKey{"PageUp", Pressed(VkPrior), "\x1b[5~", {0, 73}},
    SameKey{"PageDown", Pressed(VkNext), "\x1b[6~", {0, 81}},
    SameKey{"Insert", Pressed(VkInsert), "\x1b[2~", {0, 82}},
    SameKey{"Delete", Pressed(VkDelete), "\x1b[3~", {0, 83}},
    SameKey{"KeypadFiveWithoutNumLock", Pressed(VkClear), "\x1b[E", {0, UnknownKey}},
    SameKey{"F1", Pressed(VkF1), "\x1bOP", {0, 59}},
    SameKey{"F5", Pressed(VkF1 + 4), "\x1b[15~", {0, 63}},
    SameKey{"F10", Pressed(VkF1 + 9), "\x1b[21~", {0, 68}},
    SameKey{"F11", Pressed(VkF1 + 10), "\x1b[23~", {0, 133}},
    SameKey{"F12", Pressed(VkF12), "\x1b[24~", {0, 134}},
    SameKey{"CtrlUp", Pressed(VkUp, 0, Ctrl), "\x1b[1;5A", {0, 141}},
    SameKey{"ShiftRight", Pressed(VkRight, 0, Shift), "\x1b[1;2C", {0, 77}},
    SameKey{"AltPageUp", Pressed(VkPrior, 0, Alt), "\x1b[5;3~", {0, 153}},
    SameKey{"CtrlAltDelete", Pressed(VkDelete, 0, Ctrl | Alt), "\x1b[3;7~", {0, 163}},
    SameKey{"ShiftF1", Pressed(VkF1, 0, Shift), "\x1bO2P", {0, 84}},
    SameKey{"CtrlF5", Pressed(VkF1 + 4, 0, Ctrl), "\x1b[15;5~", {0, 98}},
    SameKey{"AltF12", Pressed(VkF12, 0, Alt), "\x1b[24;3~", {0, 140}},
    SameKey{"ShiftAlone", Pressed(VkShift, 0, Shift), "", {}},
    SameKey{"CtrlAlone", Pressed(VkControl, 0, Ctrl), "", {}},
    SameKey{"CapsLock", Pressed(VkCapital), "", {}},
    SameKey{"NumLock", Pressed(VkNumLock), "", {}},
    SameKey{"Release", KeyPress{false, 'X', u'x', 0}, "", {}},
    SameKey{"FirstHalfOfAnEmoji", Pressed(0, 0xD83D), "", {}},
    SameKey{"SecondHalfOfAnEmoji", Pressed(0, 0xDE00), "😀", {'?'}}),
    [](const testing::TestParamInfo<SameKey>& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------- GetKey

TEST(GetKey, SecondCodeWaitsForTheNextCall) {
  TestConsole device(80, 25);
  device.Type(
      "\x1b[A"
      "7");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 72);
  EXPECT_EQ(GetKey(), '7');
}

TEST(GetKey, LoneEscapeIsToldFromASequenceByTheWait) {
  TestConsole device(80, 25);
  device.Type("\x1b");
  device.Pause();
  device.Type("[A");
  EXPECT_EQ(GetKey(), 27);
  EXPECT_EQ(GetKey(), '[');
  EXPECT_EQ(GetKey(), 'A');
}

// The rest of a sequence is waited for as long as a slow link may need; a
// digit after Escape is a key of its own however soon it comes.
TEST(GetKey, SequenceWithItsBytesApartIsStillOneKey) {
  TestConsole device(80, 25);
  device.Type("\x1b");
  device.Gap(150);
  device.Type("[");
  device.Gap(150);
  device.Type("A\x1b");
  device.Gap(5);
  device.Type("5");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 72);
  EXPECT_EQ(GetKey(), 27);
  EXPECT_EQ(GetKey(), '5');
}

TEST(GetKey, EndOfInputEndsTheInputOnlyAfterEveryKey) {
  TestConsole device(80, 25);
  device.Type("1\x1b[1;");
  EXPECT_EQ(GetKey(), '1');
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), UnknownKey);
  EXPECT_THROW(GetKey(), InputExhausted);
}

// ---------------------------------------------------------------- redrawing

// What a window of this size shows when the same output is written anew.
std::vector<std::string> DrawnAnew(int width, int height, const std::function<void()>& draw) {
  TestConsole fresh(width, height);
  draw();
  return fresh.Lines();
}

// Lines of every kind: long enough to wrap, padded, and more of them than the
// window has rows, so that the first ones scroll away.
void DrawLines() {
  ClearScreen();
  for (int line = 1; line <= 30; ++line) {
    WriteText(std::string(static_cast<std::size_t>(line * 3), static_cast<char>('a' + line % 26)), 0);
    WriteNumber(line, 5);
    WriteText("\xE4", 0);
    EndLine();
  }
  WriteText("end", 0);
}

// A lost screen is drawn again as drawing everything since the last clear
// anew at the window's present size gives it, cursor included.
TEST(Redraw, LostScreenIsDrawnAsNewAtThePresentSize) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{40, 20}, Size{90, 20}, Size{40, 8}, Size{7, 20}, Size{90, 5}}) {
    std::vector<std::string> expected = DrawnAnew(size.width, size.height, DrawLines);
    TestConsole device(60, 20);
    DrawLines();
    device.Resize(size.width, size.height);
    device.Type("x");
    EXPECT_EQ(GetKey(), 'x');
    EXPECT_EQ(device.Lines(), expected) << size.width << " x " << size.height;
  }
}

// No more lines are kept than the window has rows: no line beyond those can
// be on its screen, at any width. A window made taller shows no older ones.
TEST(Redraw, NoMoreLinesThanTheWindowHasRows) {
  TestConsole device(60, 20);
  DrawLines();   // 30 lines and a last one begun
  device.Resize(60, 40);
  device.Type("x");
  GetKey();
  EXPECT_EQ(device.Line(1), std::string(33, 'l') + "   11ä");   // the 11th line
  EXPECT_EQ(device.Line(device.CursorRow()), "end");
}

TEST(Redraw, ContinuedGameDrawsTheSameScreenAgain) {
  TestConsole device(82, 25);
  DrawLines();
  const std::vector<std::string> before = device.Lines();
  const int row = device.CursorRow(), column = device.CursorColumn();
  device.LoseScreen();
  device.Type("x");
  EXPECT_EQ(GetKey(), 'x');
  EXPECT_EQ(device.Lines(), before);
  EXPECT_EQ(device.CursorRow(), row);
  EXPECT_EQ(device.CursorColumn(), column);
}

// A window taller than 590 rows once lost its first lines on a redraw: what
// is remembered then held 16 KB. A screen of hints below the first lines of a
// board in a window 1000 rows high comes back whole.
TEST(Redraw, TallWindowKeepsEveryLineItShows) {
  TestConsole device(100, 1000);
  WriteText("the board's first line", 0);
  EndLine();
  for (int hint = 0; hint < 700; ++hint) {
    WriteText("Paina numeron\xE4pp\xE4imi\xE4 1 - 9.", 0);
    EndLine();
  }
  device.LoseScreen();
  device.Type("x");
  GetKey();
  EXPECT_EQ(device.Line(1), "the board's first line");
  EXPECT_EQ(device.Line(701), "Paina numeronäppäimiä 1 - 9.");
  EXPECT_EQ(device.CursorRow(), 702);
}

// Past RedrawMemory bytes the oldest lines are forgotten, however tall the
// window: lines of 99 characters and their ends, 100 bytes each, of which
// the newest 2621 fit.
TEST(Redraw, RemembersRedrawMemoryBytesAtMost) {
  TestConsole device(100, 4000);
  for (int line = 1; line <= 3000; ++line) {
    std::string text = std::to_string(line);
    WriteText(text + std::string(99 - text.size(), '.'), 0);
    EndLine();
  }
  device.LoseScreen();
  device.Type("x");
  GetKey();
  const int kept = static_cast<int>(RedrawMemory / 100);
  EXPECT_EQ(kept, 2621);
  EXPECT_EQ(device.Line(1).substr(0, 4), std::to_string(3000 - kept + 1) + ".");
  EXPECT_EQ(device.CursorRow(), kept + 1);
}

// Nothing from before the last clear comes back.
TEST(Redraw, OnlyWhatFollowsTheLastClear) {
  TestConsole device(20, 5);
  WriteText("old", 0);
  EndLine();
  ClearScreen();
  WriteText("new", 0);
  device.LoseScreen();
  device.Type("x");
  GetKey();
  EXPECT_EQ(device.Lines(), (std::vector<std::string>{"new", "", "", "", ""}));
}

}   // namespace

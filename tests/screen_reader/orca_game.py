#!/usr/bin/python3
# The board's view played by ear with a real screen reader: Orca reading
# Firefox ESR on a virtual display, keys typed by xdotool, and what Orca
# says read from its debug file (the silent speech server beside this file
# speaks nothing). It plays a whole game, choosing each move from what it
# has heard: the page heard as it loads, each move heard with the scores and
# where the tile stands, the board walked down the tile's column by the
# reader's table keys (with the rows and columns numbered as the game numbers
# them), a move made by pressing a cell, a new game heard and dealt, the
# result's panel heard at the game's end and "Seuraava peli" pressed, the
# next deal heard and a digit that the game takes, and "Pelaa uudelleen"
# followed by a digit that the game takes.
#
# Run inside a D-Bus session of its own (run.sh starts one):
#   orca_game.py PAGE.html SCRATCH
# Everything it makes is in SCRATCH; every process it starts is ended as it
# ends, whichever way it ends.
import json
import os
import re
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIME_LIMIT = int(os.environ.get("LUKURUUTU_SCREEN_READER_LIMIT", "240"))  # s, the whole test

# What the page and the game say.
SCORES = re.compile(
    r"Koneen pisteet: (-?\d+) Pelaajan pisteet: (-?\d+)\. Laatta rivillä ([1-9]), sarakkeella ([1-9])\."
)
# Both takes of a move, each heard: the player's as the key is sent, the
# computer's with the new scores.
PLAYER_TAKE = re.compile(r"Otit (-?\d+) riviltä ([1-9])\.")
COMPUTER_TAKE = re.compile(r"Kone otti (-?\d+) sarakkeelta ([1-9])\.")
WAITING = "Odota. Mietin."
RESULTS = ("Onneksi olkoon! Voitit!!", "Wau! Tasapeli. Se ei kuitenkaan riitä 10 euron saamiseen :(", "Hah hah. Hävisit taas!")
PROMPT = "Paina jotain näppäintä"
NEW_GAME_QUESTION = "Aloitetaanko uusi peli? Tämä peli jää kesken."
ENDED = "Peli on päättynyt."
PLAY_AGAIN = "Pelaa uudelleen"
NEXT_GAME = "Seuraava peli"
GAME_INPUT = "Pelin näppäimet"
# What Orca says.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")
LEAVING_TABLE = "leaving table."
# A cell as Orca says it (a cell of the tile's column is a button).
CELL = re.compile(r"(laatta|tyhjä|-?\d+)( push button)?( grayed)?\.?")
COORDINATES = re.compile(r"Row (\d+), column (\d+)\.")


def scores_in(text):
    """The last scores that an utterance says, if any: reads said together
    after a new deal come in one utterance, in their order."""
    found = list(SCORES.finditer(text))
    return found[-1] if found else None


def result_in(text):
    """The result that an utterance says, or else the prompt after it, if either."""
    found = next((result for result in RESULTS if result in text), None)
    return found or (PROMPT if PROMPT in text else None)


class Failure(Exception):
    pass


class Heard:
    """What Orca has said, read from its debug file as it grows."""

    def __init__(self, path):
        self.path = path
        self.utterances = []
        self.read_to = 0
        self.floods = 0

    def update(self):
        try:
            with open(self.path, "rb") as log:
                log.seek(self.read_to)
                text = log.read()
        except FileNotFoundError:
            return
        end = text.rfind(b"\n") + 1  # a line half written is read next time
        self.read_to += end
        for line in text[:end].decode("utf-8", "replace").splitlines():
            found = UTTERANCE.search(line)
            if found:
                self.utterances.append(found.group(1).strip())
            elif "Not processing this event due to flood" in line or "Pruning event queue due to flood" in line:
                self.floods += 1

    def mark(self):
        self.update()
        return len(self.utterances)

    def since(self, mark):
        self.update()
        return self.utterances[mark:]

    def wait(self, mark, test, what, timeout=15.0):
        """The first utterance since mark that test accepts, waiting for it."""
        deadline = time.monotonic() + timeout
        while True:
            for utterance in self.since(mark):
                found = test(utterance)
                if found:
                    return found
            if time.monotonic() > deadline:
                raise Failure("not heard in %.0f s: %s; heard: %s" % (timeout, what, self.since(mark)))
            time.sleep(0.05)

    def wait_text(self, mark, text, timeout=15.0):
        return self.wait(mark, lambda said: said if text in said else None, repr(text), timeout)

    def quiet(self, mark, settle=0.6, timeout=10.0):
        """Waits until Orca has said nothing new for settle seconds."""
        deadline = time.monotonic() + timeout
        count, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = len(self.since(mark))
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= settle:
                return
            time.sleep(0.05)


class Desktop:
    """A virtual display with the accessibility bus, Orca and Firefox on it."""

    def __init__(self, page, scratch):
        self.page = os.path.abspath(page)
        self.scratch = os.path.abspath(scratch)
        self.processes = []
        home = os.path.join(self.scratch, "home")
        runtime = os.path.join(self.scratch, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        self.env = dict(
            os.environ,
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_STATE_HOME=os.path.join(home, ".local", "state"),
            XDG_RUNTIME_DIR=runtime,
            GNOME_ACCESSIBILITY="1",
            PYTHONPATH=HERE,
            # Every process of this run carries the mark, so that one left
            # behind is found and ended, and another run's never is.
            LUKURUUTU_SCREEN_READER_OF=self.scratch,
        )
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.heard = Heard(os.path.join(self.scratch, "orca-debug.txt"))

    def start(self, arguments, log, **options):
        with open(os.path.join(self.scratch, log), "ab") as output:
            process = subprocess.Popen(
                arguments, env=self.env, start_new_session=True, stdout=output, stderr=subprocess.STDOUT, **options
            )
        self.processes.append(process)
        return process

    def __enter__(self):
        try:
            self.open()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *failure):
        self.close()

    def open(self):
        ready, told = os.pipe()
        self.start(
            ["Xvfb", "-displayfd", str(told), "-screen", "0", "540x960x24", "-nolisten", "tcp", "-nolisten", "unix"],
            "xvfb.txt",
            pass_fds=[told],
        )
        os.close(told)
        with os.fdopen(ready) as display:
            number = display.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        subprocess.run(
            ["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"], env=self.env, check=True
        )
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi.txt")
        self.start_orca()
        self.heard.wait_text(0, "Screen reader on.", timeout=30)
        self.start_firefox()

    def start_orca(self):
        """Orca with the silent speech server, in settings of its own, under
        a name of its own: /usr/bin/orca would refuse to start beside another
        process named orca (another test's), and its --replace would end them."""
        prefs = os.path.join(self.scratch, "orca")
        os.makedirs(prefs, exist_ok=True)
        settings = {
            "speechServerFactory": "lukuruutu_silent_speech",
            "enableSpeech": True,
            "enableBraille": False,
            "enableSound": False,
            "speakCellCoordinates": True,
            "speakCellHeaders": True,
        }
        with open(os.path.join(prefs, "user-settings.conf"), "w") as conf:
            json.dump(
                {
                    "general": dict(settings, startingProfile=["Default", "default"]),
                    "profiles": {"default": dict(settings, profile=["Default", "default"])},
                    "pronunciations": {},
                    "keybindings": {},
                },
                conf,
            )
        launcher = os.path.join(self.scratch, "orca-launcher.py")
        with open(launcher, "w") as script:
            script.write(
                "import importlib.machinery, importlib.util, sys\n"
                "loader = importlib.machinery.SourceFileLoader('orca_command', '/usr/bin/orca')\n"
                "orca = importlib.util.module_from_spec(importlib.util.spec_from_loader('orca_command', loader))\n"
                "loader.exec_module(orca)\n"
                "named = orca.setProcessName\n"
                "orca.setProcessName = lambda name: named('lukuruutu-orca')\n"
                "orca.otherOrcas = lambda: []\n"
                "sys.exit(orca.main())\n"
            )
        # Orca's own interpreter: its modules are Debian's, not another Python's.
        self.start(
            ["/usr/bin/python3", launcher, "-u", prefs, "--debug-file", self.heard.path], "orca.txt"
        )

    def start_firefox(self):
        profile = os.path.join(self.scratch, "firefox")
        os.makedirs(profile, exist_ok=True)
        # A port that was just free and is closed again: whatever Firefox
        # would fetch goes there and nowhere else.
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            closed = probe.getsockname()[1]
        prefs = {
            "network.proxy.type": 1,
            "network.proxy.share_proxy_settings": True,
            "network.proxy.no_proxies_on": "",
            "network.proxy.allow_hijacking_localhost": True,
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "browser.startup.page": 0,
            "browser.aboutwelcome.enabled": False,
            "browser.newtabpage.enabled": False,
            "browser.newtab.preload": False,
            "browser.sessionstore.resume_from_crash": False,
            "browser.tabs.warnOnClose": False,
            "browser.safebrowsing.malware.enabled": False,
            "browser.safebrowsing.phishing.enabled": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "datareporting.healthreport.uploadEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "toolkit.startup.max_resumed_crashes": -1,
            "app.update.enabled": False,
            "app.normandy.enabled": False,
            "extensions.update.enabled": False,
            "network.captive-portal-service.enabled": False,
            "network.connectivity-service.enabled": False,
            "accessibility.force_disabled": 0,
        }
        for scheme in ("http", "ssl", "socks"):
            prefs["network.proxy." + scheme] = "127.0.0.1"
            prefs["network.proxy.%s_port" % scheme] = closed
        with open(os.path.join(profile, "user.js"), "w") as user:
            for name, value in prefs.items():
                user.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        mark = self.heard.mark()
        self.start(["firefox-esr", "--no-remote", "--profile", profile, "file://" + self.page], "firefox.txt")
        self.load_mark = mark

    def window(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            found = subprocess.run(
                ["xdotool", "search", "--name", "Lukuruutu"], env=self.env, capture_output=True, text=True
            ).stdout.split()
            if found:
                return found[0]
            time.sleep(0.2)
        raise Failure("no Firefox window with the page")

    def keys(self, *keys):
        if keys:
            subprocess.run(["xdotool", "key", "--delay", "60", *keys], env=self.env, check=True)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        deadline = time.monotonic() + 5
        for process in self.processes:
            try:
                process.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
        # Whatever is left of this run (a process that left its group, one
        # that ignored the signal): found by the mark, ended by its id.
        for _ in range(2):
            left = marked_processes(self.scratch)
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            if left:
                time.sleep(0.5)


def marked_processes(scratch):
    found = []
    mark = ("LUKURUUTU_SCREEN_READER_OF=" + scratch).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as environ:
                if mark in environ.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return found


class Game:
    """The game as heard: where the tile stands, and the cells taken (every
    cell the tile has stood on), from which the legal rows follow."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.heard = desktop.heard
        self.taken = set()
        self.marker = None
        self.scores = None
        self.moves = 0

    def deal(self, scores):
        """A new deal, and the computer's move if it began: every place the
        tile has stood since the deal was heard is taken."""
        self.taken = set()
        for each in scores:
            self.take_in(each)

    def take_in(self, scores):
        computer, player, row, column = (int(group) for group in scores.groups())
        self.scores = (computer, player)
        self.marker = (row, column)
        self.taken.add(self.marker)

    def legal_rows(self):
        column = self.marker[1]
        return [row for row in range(1, 10) if (row, column) not in self.taken]

    def heard_scores(self, mark, what, timeout=30.0):
        """The board as it stands: the last scores heard once Orca is quiet."""
        self.heard.wait(mark, scores_in, what, timeout)
        self.heard.quiet(mark, settle=0.6)
        return [found for text in self.heard.since(mark) for found in SCORES.finditer(text)]

    def after_move(self, mark, row, what):
        """The move to row just made is heard: the waiting message or the
        result, then the scores with the tile where the computer left it
        (or where the player did, at the end), and both takes: the player's
        from row, the computer's, if it moved, from the column where it left
        the tile, each by as much as its score grew. Returns the result
        heard, if the game has ended."""
        column = self.marker[1]
        self.taken.add((row, column))

        def replied(text):
            scores = scores_in(text)
            if scores and (int(scores.group(3)), int(scores.group(4))) != (row, column):
                return scores
            return text if result_in(text) else None

        self.heard.wait(mark, replied, "%s: the move to row %d and its reply" % (what, row), timeout=30)
        self.heard.quiet(mark, settle=0.4)
        said = self.heard.since(mark)
        scores = [scores_in(text) for text in said if scores_in(text)][-1]
        result = next((result_in(text) for text in said if result_in(text)), None)
        before = self.scores
        self.take_in(scores)
        gained = (self.scores[0] - before[0], self.scores[1] - before[1])
        player = [found.groups() for text in said for found in PLAYER_TAKE.finditer(text)]
        if player != [(str(gained[1]), str(row))]:
            raise Failure("%s: not heard once: Otit %d riviltä %d; heard: %s" % (what, gained[1], row, said))
        computer = [found.groups() for text in said for found in COMPUTER_TAKE.finditer(text)]
        moved = self.marker != (row, column)
        expected = [(str(gained[0]), str(self.marker[1]))] if moved else []
        if computer != expected:
            raise Failure(
                "%s: not heard %s: Kone otti %d sarakkeelta %d; heard: %s"
                % (what, "once" if moved else "(no move)", gained[0], self.marker[1], said)
            )
        self.moves += 1
        return result, said

    def type_move(self, what):
        row = self.legal_rows()[0]
        mark = self.heard.mark()
        self.desktop.keys(str(row))
        return (row,) + self.after_move(mark, row, what)


def focus_mode(desktop, want):
    """Orca's mode as wanted: Orca+A (Insert+A) toggles it, and says which."""
    for _ in range(3):
        mark = desktop.heard.mark()
        desktop.keys("Insert+a")
        said = desktop.heard.wait(
            mark, lambda text: text if text in ("Focus mode", "Browse mode") else None, "Orca's mode"
        )
        if (said == "Focus mode") == want:
            return
    raise Failure("Orca did not go to %s mode" % ("focus" if want else "browse"))


def walk_the_column(desktop, game, out):
    """In browse mode, to the board's table and down the tile's column by
    Orca's table keys: each cell heard with its row's header and the
    coordinates Orca gives it, which must be the game's own; the table
    keeps the reader (the page never takes the focus back). Leaves the
    reader on the cell of the first legal row; returns that row."""
    heard = desktop.heard
    focus_mode(desktop, False)
    mark = heard.mark()
    desktop.keys("t")
    heard.wait(mark, lambda text: text if text.startswith("Ruudukko, laatta rivillä") else None, "the table's name")
    row, column = game.marker
    heard.wait_text(mark, "laatta rivillä %d, sarakkeella %d" % (row, column))
    # Alt+Shift+Home: the table's first cell, the corner; then along the
    # column headers and down the tile's column.
    desktop.keys("alt+shift+Home", *(["alt+shift+Right"] * column))
    heard.wait_text(mark, "sarake %d" % column)
    legal = game.legal_rows()
    stop = None
    for down in range(1, 10):
        mark = heard.mark()
        desktop.keys("alt+shift+Down")
        heard.wait(mark, CELL.fullmatch, "the cell of rivi %d" % down)
        heard.quiet(mark, settle=0.3)
        said = heard.since(mark)
        out.append("row %d: %s" % (down, " | ".join(said)))
        coordinates = [COORDINATES.search(text) for text in said if COORDINATES.search(text)]
        for found in coordinates:
            if (int(found.group(1)), int(found.group(2))) != (down, column):
                raise Failure("the cell of rivi %d, sarake %d is numbered %s" % (down, column, found.group(0)))
        expected = "laatta" if (down, column) == game.marker else "tyhjä" if (down, column) in game.taken else None
        if expected and not any(expected in text for text in said):
            raise Failure("rivi %d: %s not heard: %s" % (down, expected, said))
        if expected is None and not any(re.fullmatch(r"-?\d+", CELL.fullmatch(text).group(1)) for text in said if CELL.fullmatch(text)):
            raise Failure("rivi %d: no number heard: %s" % (down, said))
        if LEAVING_TABLE in said:
            raise Failure("the reader was taken out of the table: %s" % said)
        if stop is None and down == legal[-1]:
            stop = down
    # Back up to the last legal row's cell, where the walk's press is made.
    mark = heard.mark()
    desktop.keys(*(["alt+shift+Up"] * (9 - stop)))
    if 9 - stop:
        heard.wait(mark, CELL.fullmatch, "the cell of rivi %d" % stop)
    time.sleep(0.5)
    said = heard.since(mark)
    if LEAVING_TABLE in said or any(GAME_INPUT in text for text in said):
        raise Failure("the reader was taken out of the table: %s" % said)
    return stop


def play(page, scratch):
    log = []
    with Desktop(page, scratch) as desktop:
        heard = desktop.heard
        started = time.monotonic()
        try:
            run(desktop, log)
        except Exception as failure:
            print("FAILED: %s" % (failure if isinstance(failure, Failure) else repr(failure)))
            print("heard:")
            for utterance in heard.since(0):
                print("  " + utterance)
            return 1
        finally:
            for line in log:
                print(line)
            print("floods Orca reported: %d" % heard.floods)
            print("the game by ear took %.1f s" % (time.monotonic() - started))
    return 0


def run(desktop, log):
    heard = desktop.heard
    game = Game(desktop)
    # The page heard as it loads: the game's keys take the focus, in focus
    # mode, and the first board is announced.
    load = desktop.load_mark
    heard.wait(load, lambda text: text if text.startswith(GAME_INPUT) else None, "the game's keys", timeout=40)
    subprocess.run(["xdotool", "windowfocus", desktop.window()], env=desktop.env, stderr=subprocess.DEVNULL)
    heard.wait_text(load, "Focus mode")
    game.deal(game.heard_scores(load, "the first board announced as the page loads"))
    log.append("on load: %s" % " | ".join(heard.since(load)))

    # A move typed, heard with the scores.
    row, result, said = game.type_move("the first move")
    log.append("move 1 (row %d): %s" % (row, " | ".join(said)))

    # The board walked down the tile's column, and a move made there.
    walk = []
    row = walk_the_column(desktop, game, walk)
    log.extend("walk " + line for line in walk)
    mark = heard.mark()
    desktop.keys("Return")
    result, said = game.after_move(mark, row, "the move pressed on a cell")
    log.append("move by the table (row %d): %s" % (row, " | ".join(said)))
    if LEAVING_TABLE in said or any(GAME_INPUT in text for text in said):
        raise Failure("pressing a cell took the reader out of the table: %s" % said)
    # The reader is still in the table: the table keys work there.
    mark = heard.mark()
    desktop.keys("alt+shift+Up" if row > 1 else "alt+shift+Down")
    heard.wait(mark, CELL.fullmatch, "a cell after the press")
    if "Not in a table." in heard.since(mark):
        raise Failure("the press left the table")
    # A digit typed there, in focus mode, is a move.
    focus_mode(desktop, True)
    row, result, said = game.type_move("the move typed after a press")
    log.append("move typed in the table (row %d): %s" % (row, " | ".join(said)))

    # A new game, asked for from the footer; its question is heard, and the
    # new deal; the next digit is the game's.
    mark = heard.mark()
    for _ in range(8):
        desktop.keys("Tab")
        time.sleep(0.3)
        if any(text.startswith("Uusi peli") and "button" in text for text in heard.since(mark)):
            break
    else:
        raise Failure("Tab never reached Uusi peli: %s" % heard.since(mark))
    mark = heard.mark()
    desktop.keys("Return")
    heard.wait_text(mark, NEW_GAME_QUESTION)
    mark = heard.mark()
    desktop.keys("Return")
    game.deal(game.heard_scores(mark, "the new deal"))
    heard.quiet(mark, settle=0.4)
    log.append("new game: %s" % " | ".join(heard.since(mark)))
    # The whole game, each move typed.
    while True:
        mark_of_result = heard.mark()
        row, result, said = game.type_move("move %d" % (game.moves + 1))
        log.append("move (row %d): %s" % (row, " | ".join(said)))
        if result:
            break
    log.append("result: %s" % result)
    if result not in RESULTS:
        raise Failure("the game's result was not heard, only %r" % result)
    # The result's panel takes the focus with "Seuraava peli", pressed as a
    # player would: the next deal is heard, and the next digit is the game's.
    heard.wait(mark_of_result, lambda text: text if text.startswith(NEXT_GAME) else None, NEXT_GAME)
    heard.quiet(mark_of_result, settle=0.4)
    log.append("the result's panel: %s" % " | ".join(heard.since(mark_of_result)))
    mark = heard.mark()
    desktop.keys("Return")
    game.deal(game.heard_scores(mark, "the deal after Seuraava peli"))
    heard.quiet(mark, settle=0.4)
    log.append("deal after Seuraava peli: %s" % " | ".join(heard.since(mark)))
    row, result, said = game.type_move("the move after Seuraava peli")
    log.append("move after Seuraava peli (row %d): %s" % (row, " | ".join(said)))
    # Escape, then a move, ends the program, and the end's panel takes the
    # focus.
    mark = heard.mark()
    desktop.keys("Escape", str(game.legal_rows()[0]))
    heard.wait_text(mark, ENDED, timeout=30)
    heard.wait(mark, lambda text: text if text.startswith(PLAY_AGAIN) else None, "Pelaa uudelleen")
    heard.quiet(mark, settle=0.4)
    log.append("the end: %s" % " | ".join(heard.since(mark)))
    # Pelaa uudelleen, and a digit the game takes.
    mark = heard.mark()
    desktop.keys("Return")
    game.deal(game.heard_scores(mark, "the deal after Pelaa uudelleen"))
    heard.quiet(mark, settle=0.4)
    log.append("play again: %s" % " | ".join(heard.since(mark)))
    # The end's panel goes as a window does, and Orca leaves its focus mode
    # with it: the page moves the focus to the game's input a moment after,
    # and Orca goes to its focus mode again, where a digit is the game's.
    if "Focus mode" not in heard.since(mark):
        raise Failure("Orca stayed in browse mode after Pelaa uudelleen")
    row, result, said = game.type_move("the move after Pelaa uudelleen")
    log.append("move after Pelaa uudelleen (row %d): %s" % (row, " | ".join(said)))


def main():
    if len(sys.argv) != 3:
        print("usage: orca_game.py PAGE.html SCRATCH", file=sys.stderr)
        return 2

    def out_of_time(signum, frame):
        raise Failure("the test took longer than %d s" % TIME_LIMIT)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(3))
    signal.alarm(TIME_LIMIT)
    try:
        return play(sys.argv[1], sys.argv[2])
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1


if __name__ == "__main__":
    sys.exit(main())

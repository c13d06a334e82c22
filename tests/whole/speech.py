"""GNOME's screen reader, Orca, listening on the run's private bus, and what it says: the
whole-application checks hear the application as a blind user does, through the lines Orca
logs as it speaks them ("SPEECH OUTPUT: '…'"). No speech server is needed: Orca logs each
utterance before it hands it to one.

    orca = speech.start_orca(env)
    since = orca.mark()
    press_keys(wid, "ctrl+shift+c")
    heard = orca.wait_spoken(r"Copied\\.", since)
    caught_up = orca.wait_caught_up()   # before a step whose speech must not be lost in a
                                        # flood; False when Orca stayed behind (a group checks
                                        # it through steps.orca_caught_up)
    orca.stop()

Orca's stock launcher refuses to start while another Orca of the same user runs anywhere on
the machine, and buffers its debug log until it exits. Each start runs a copy of the launcher
made here with those two things changed (and a process name of its own, so that neither a
desktop's Orca nor `orca --replace` elsewhere takes it for theirs); Orca itself is the
installed one. The copy's log leaves out the details of each event's source that Orca's full
debug log dumps: asking the application for them slowed Orca down as a user's Orca is not."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

ORCA = shutil.which("orca") or "/usr/bin/orca"
# "HH:MM:SS.ffffff - SPEECH OUTPUT: 'text'" then, for some, " voice=NAME" and the voice's settings,
# to the end of the line. The text may run over several lines (a selection of two lines).
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?(?: ?\{[^\n]*\})?\n", re.S)
QUEUED = re.compile(r"EVENT MANAGER: Queueing ")
TAKEN = re.compile(r"EVENT MANAGER: Dequeued ")
PRUNED = re.compile(r"EVENT MANAGER: (\d+) events pruned")

# What the copy of the launcher changes: (the stock text, what the copy says instead).
_LAUNCHER_CHANGES = (
    # One Orca per session bus, not per machine: the runs beside this one have buses of their own.
    ("    if otherOrcas():\n        print(messages.CLI_OTHER_ORCAS_ERROR)\n        return 1\n", ""),
    # The log reaches the file line by line, as it is written, for the checks to read while Orca runs.
    # It leaves out the dump of every event's source (its states, relations, actions, attributes
    # and place in the tree, each asked of the application): that dump is the debug log's alone,
    # a user's Orca never makes it, and on a loaded machine it takes Orca a tenth of a second or
    # more an event, enough to leave it a key behind a user pressing one a second, where it skips
    # the rows passed over. What is spoken and the queue's comings and goings stay in the log.
    ("debug.debugFile = open(args.debug_file, 'w')",
     "debug.debugFile = open(args.debug_file, 'w', buffering=1)\n"
     "        debug.printDetails = lambda *args, **kwargs: None"),
    ("setProcessName('orca')", "setProcessName('orca-whole')"),
)


class OrcaMissing(RuntimeError):
    """Orca is not installed, or its launcher is not the one this file knows how to copy."""


def launcher_copy(folder):
    """Writes the changed copy of Orca's launcher into `folder`; its path."""
    if not os.path.exists(ORCA):
        raise OrcaMissing("orca is not installed (scripts/setup-deps installs it)")
    with open(ORCA, encoding="utf-8") as stock:
        text = stock.read()
    for before, after in _LAUNCHER_CHANGES:
        if before not in text:
            raise OrcaMissing(f"Orca's launcher {ORCA} no longer reads {before.strip()!r}")
        text = text.replace(before, after)
    path = os.path.join(folder, "orca-whole")
    with open(path, "w", encoding="utf-8") as copy:
        copy.write(text)
    os.chmod(path, 0o755)
    return path


def spoken_lines(text):
    """The utterances in a piece of Orca's debug log, in order (each whole once its line ends)."""
    return [found.group(1) for found in SPOKEN.finditer(text)]


class Orca:
    """One running Orca and its log."""

    def __init__(self, process, log, folder):
        self.process, self.log, self.folder = process, log, folder

    def _read(self, since=0):
        try:
            with open(self.log, "rb") as log:
                log.seek(since)
                return log.read().decode("utf-8", errors="replace")
        except OSError:
            return ""

    def mark(self):
        """Where the log ends now: what is spoken after this is spoken_since(mark)."""
        try:
            return os.path.getsize(self.log)
        except OSError:
            return 0

    def logged_since(self, mark=0):
        """Orca's debug log since `mark`: the events it took in and what it did with them."""
        return self._read(mark)

    def spoken_since(self, mark=0):
        """Every utterance logged since `mark`, in order."""
        return spoken_lines(self._read(mark))

    def wait_spoken(self, pattern, since=0, timeout=60):
        """The first utterance since `since` that `pattern` (a regular expression, searched)
        matches, once Orca has said it; None if it is not said within `timeout` seconds."""
        wanted = re.compile(pattern, re.S)
        deadline = time.monotonic() + timeout
        while True:
            heard = next((line for line in self.spoken_since(since) if wanted.search(line)), None)
            if heard is not None or time.monotonic() > deadline or self.process.poll() is not None:
                return heard
            time.sleep(0.1)

    def wait_logged(self, pattern, since=0, timeout=60, step=0.002):
        """The first match of `pattern` (a regular expression, searched in the log since `since`
        as one text) once Orca has written it, read every `step` seconds so that a check can act
        at once on what Orca is doing; None if none comes within `timeout` seconds."""
        wanted = re.compile(pattern, re.S)
        deadline = time.monotonic() + timeout
        while True:
            found = wanted.search(self._read(since))
            if found is not None or time.monotonic() > deadline or self.process.poll() is not None:
                return found
            time.sleep(step)

    def caught_up(self):
        """Whether Orca has dealt with every event it took in: each one queued was handled or
        dropped (Orca drops what it deems stale when its queue floods). A busy application
        (a sanitized build answers slowly) can leave Orca seconds behind; a check that acts on
        what Orca should say next waits for this first, as a user waits for the reader."""
        text = self._read()
        queued = len(QUEUED.findall(text))
        handled = len(TAKEN.findall(text)) + sum(int(n) for n in PRUNED.findall(text))
        return handled >= queued

    def wait_caught_up(self, timeout=60):
        """Waits until caught_up() holds; whether it did within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while not self.caught_up():
            if time.monotonic() > deadline or self.process.poll() is not None:
                return False
            time.sleep(0.1)
        return True

    def running(self):
        return self.process.poll() is None

    def stop(self):
        """Ends this Orca (only this one) and keeps its log."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


def start_orca(env, folder=None, timeout=60):
    """Starts Orca on the bus and display of `env` (an application's environment from
    make_home), with preferences and its log in a folder of its own (`folder`, or a new one
    beside the home), and waits until it listens. Raises OrcaMissing when it cannot run, and
    RuntimeError when it did not come up within `timeout` seconds."""
    folder = folder or tempfile.mkdtemp(prefix="orca-", dir=os.path.dirname(env.get("HOME", "/tmp")))
    prefs = os.path.join(folder, "prefs")
    home = os.path.join(folder, "home")
    os.makedirs(prefs, exist_ok=True)
    os.makedirs(home, exist_ok=True)
    launcher = launcher_copy(folder)
    log = os.path.join(folder, "orca-debug.log")
    orca_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    for key in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_QPA_PLATFORM", "ASAN_OPTIONS"):
        orca_env.pop(key, None)
    # Debian's python, the one with pyatspi (another python3 on PATH may lack it).
    process = subprocess.Popen(["/usr/bin/python3", launcher, "-u", prefs, "-d", "braille", "--debug-file", log],
                               env=orca_env, stdout=open(os.path.join(folder, "orca.out"), "wb"),
                               stderr=subprocess.STDOUT)
    orca = Orca(process, log, folder)
    # Orca listens once it has started its registry; "Screen reader on." is its first utterance.
    deadline = time.monotonic() + timeout
    while "ORCA: Starting ATSPI registry." not in orca._read() or not orca.spoken_since(0):
        if process.poll() is not None or time.monotonic() > deadline:
            orca.stop()
            with open(os.path.join(folder, "orca.out"), encoding="utf-8", errors="replace") as out:
                said = out.read()[-2000:]
            raise RuntimeError(f"Orca did not start ({said.strip() or 'no output'}; log {log})")
        time.sleep(0.1)
    return orca

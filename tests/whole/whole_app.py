"""The whole application under a private X server and session bus, driven as a user drives
it: through the accessibility tree, key presses and the tray. Run by run-whole with the
application's paths and the run's folder; runs the groups of every file of groups/, which do
their steps through steps.py."""

import glob
import importlib.util
import os
import subprocess
import sys
import time

import steps
from steps import WORK, check, release_keys, wait_until


GROUPS_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "groups")


def load_group_file(path):
    """A file of groups/ as a module of its own (it imports the shared steps itself)."""
    spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def all_groups():
    """The groups of every feature's file in groups/, in the files' order: each file names its
    groups in GROUPS (name → function)."""
    found = {}
    for path in sorted(glob.glob(os.path.join(GROUPS_FOLDER, "*.py"))):
        found.update(load_group_file(path).GROUPS)
    return found


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name: state, parent pid, …"""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()


def _process_mark(pid):
    """A process's pid with its start time, which no later process with the same pid shares."""
    return f"{pid}-{_stat_fields(pid)[19]}"


def _process_alive(mark):
    try:
        return _process_mark(int(mark.split("-")[0])) == mark
    except (OSError, ValueError):
        return False


def _ctest_round():
    """Names the ctest run this process belongs to: its pid and start time, so that a folder
    left by an earlier run (or by a run that skipped the set-up clearing it) is never read as
    this run's."""
    pid = os.getppid()
    while pid > 1:
        try:
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
            fields = _stat_fields(pid)
        except OSError:
            break
        if name == "ctest":
            return f"ctest-{pid}-{fields[19]}"
        pid = int(fields[1])
    return f"alone-{os.getpid()}"


class Shares:
    """The groups of one round shared out between runs side by side: a run takes a group by
    making the file of its name, so each group runs once a round, and marks it run when it
    has run; the run that ends with every group run says so, and a round in which some group
    never ran fails. A repeated run (ctest --repeat) starts a round of its own."""

    def __init__(self, folder, part):
        base = os.path.join(folder, _ctest_round())
        number = 1
        while True:
            self.folder = os.path.join(base, str(number))
            for sub in ("parts", "taken", "ran"):
                os.makedirs(os.path.join(self.folder, sub), exist_ok=True)
            if self._make(os.path.join("parts", part)):
                break
            number += 1
        self.mine = []

    def _make(self, name):
        try:
            os.close(os.open(os.path.join(self.folder, name), os.O_CREAT | os.O_EXCL | os.O_WRONLY))
            return True
        except FileExistsError:
            return False

    def take(self, name):
        # The group's file comes with who took it, in one step (a link, which fails where the
        # file is), so that a run ending while the group is unrun can tell whether its taker is
        # still at work.
        mine = os.path.join(self.folder, f".taking-{os.getpid()}")
        with open(mine, "w") as taker:
            taker.write(_process_mark(os.getpid()))
        try:
            os.link(mine, os.path.join(self.folder, "taken", name))
        except FileExistsError:
            return False
        finally:
            os.remove(mine)
        self.mine.append(name)
        return True

    def ran(self, name):
        self._make(os.path.join("ran", name))

    def finish(self, wanted):
        if not self.mine:
            print("this run ran no group: the runs beside it took them all", flush=True)
        ran = set(os.listdir(os.path.join(self.folder, "ran")))
        taken = set(os.listdir(os.path.join(self.folder, "taken")))
        missing = [name for name in wanted if name not in taken]
        check(not missing, "every group of the round is taken by some run"
              + (f" ({', '.join(missing)} are not)" if missing else ""))
        at_work = []
        for name in sorted(taken - ran):
            with open(os.path.join(self.folder, "taken", name)) as taker:
                mark = taker.read()
            if name not in self.mine and _process_alive(mark):
                at_work.append(name)
        if at_work:
            # Runs beside this one still run those; the last of them checks the round.
            print(f"groups still running beside this run: {', '.join(at_work)}", flush=True)
            return
        check(all(name in ran for name in wanted),
              f"every group of the round ran once ({len(ran)} of {len(wanted)} ran)")


# Seconds the longest groups take on two cores; runs that share the groups take these first.
# A group not named here comes after them, in its file's order. The sidebar reader is the
# first to need the large home and makes it (about a minute of its time); the other groups
# that need it come later, so that no run stands idle waiting for it to be made.
LONG_GROUPS = {"sidebar-reader": 171, "badinput": 66, "journey-keys-fit": 48, "landing": 46, "lifecycle": 43,
               "srwalk": 42, "srsheets-export": 42, "journey-export": 42, "loading": 41, "killexportall": 36,
               "restart-flow9": 32, "restart-flow8": 31, "srcontrols": 30, "sr-list": 30}


def main():
    # The run's bus starts the accessibility bus alone: nothing installed on the machine (a
    # desktop portal, the user's address book) answers where the checks expect their own.
    check(steps.bus_starts() == ["org.a11y.Bus"], f"the run's bus starts only the accessibility bus ({steps.bus_starts()})")
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                             "--SetDockType", "true", "--transparent", "false"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The desktop's appearance setting, before any ostrel starts: the application reads it once
    # at its start and then follows SettingChanged.
    portal_ready = os.path.join(WORK, "portal-ready")
    portal = subprocess.Popen(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                "fake_portal.py"), portal_ready])
    if not wait_until(lambda: os.path.exists(portal_ready), 60):
        check(False, "the faked desktop portal owns its name")
    time.sleep(1)
    # OSTREL_WHOLE_ONLY=failed,loading runs those groups only; OSTREL_WHOLE_SMALL=1 leaves out
    # the large home.
    groups = all_groups()
    only = [name for name in os.environ.get("OSTREL_WHOLE_ONLY", "").split(",") if name]
    unknown = [name for name in only if name not in groups]
    check(not unknown, f"OSTREL_WHOLE_ONLY names only groups there are ({', '.join(unknown)})")
    if os.environ.get("OSTREL_WHOLE_SMALL") == "1":
        groups.pop("loading", None)
    # Runs side by side share the groups out through OSTREL_WHOLE_CLAIMS: each group runs once
    # in a round, in the first run to take it, and the longest are taken first so that the runs
    # end near each other.
    claims = os.environ.get("OSTREL_WHOLE_CLAIMS")
    wanted = [name for name in groups if not only or name in only]
    shares = Shares(claims, os.environ.get("OSTREL_WHOLE_PART", "1")) if claims else None
    if shares:
        groups = dict(sorted(groups.items(), key=lambda item: -LONG_GROUPS.get(item[0], 0)))

    try:
        for name, run in groups.items():
            if name in wanted and (not shares or shares.take(name)):
                # A group that breaks off fails as one check; the groups after it still run.
                began = time.monotonic()
                try:
                    run()
                except Exception as error:  # noqa: BLE001  (any error of a check is its failure)
                    import traceback
                    traceback.print_exc()
                    check(False, f"{name}: stopped by {type(error).__name__}: {error}")
                # A key left down would swallow its next press in a later group.
                left = release_keys()
                if left:
                    check(False, f"{name}: leaves no key held down ({left}, let go)")
                # What each group takes, to share the groups out when the run is split.
                print(f"group {name}: {time.monotonic() - began:.0f} s", flush=True)
                if shares:
                    shares.ran(name)
    finally:
        tray.terminate()
        tray.wait()
        portal.terminate()
        portal.wait()
    if shares:
        shares.finish(wanted)
    return steps.report_failures()


if __name__ == "__main__":
    sys.exit(main())


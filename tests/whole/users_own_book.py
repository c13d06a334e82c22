"""The whole-application checks on a machine whose user keeps contacts, as every GNOME user does:
they pass, and nothing of the user's is read or written.

A home of a user of its own is made first, its own address book holding cards added through
Evolution Data Server's own API, on a bus of that user's (tests/contacts/address-book-session);
then that user's session bus is started again, able to start the address book on demand, as a
desktop's is. The chosen groups of run-whole then run from that user's environment (HOME, the
session bus), while every folder of the home is watched: no file or folder of it may be opened,
changed, made or removed, and its files are the same bytes afterwards.

Run with Debian's python: users_own_book.py OSTREL OSTREL_KIT DESKTOP_FILE WORK_DIR. A missing
tool skips the run (exit 77) by hand and fails it under scripts/test (OSTREL_REQUIRE_TOOLS=1)."""

import ctypes
import hashlib
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
BOOK_SESSION = os.path.join(TESTS, "contacts", "address-book-session")
ADD_CARDS = os.path.join(TESTS, "contacts", "add_cards.py")
sys.path.insert(0, os.path.join(TESTS, "support"))
from checks import check, report_failures, wait_until  # noqa: E402
# The groups that read what a user's desktop would answer: the page's offer of Contacts when the
# address book holds no card (which the user's cards would take away), and the desktop's own
# file panel (which reads the user's bookmarks and recent files).
GROUPS = "portal-chooser,portal-gtk"
MISSING = 1 if os.environ.get("OSTREL_REQUIRE_TOOLS") == "1" else 77

# inotify(7): every event a folder's watch can report, and the one that says events were lost.
IN_ALL_EVENTS = 0xFFF
IN_Q_OVERFLOW = 0x4000
EVENT_NAMES = {0x1: "read", 0x2: "written", 0x4: "attributes changed", 0x8: "closed after writing",
               0x10: "closed", 0x20: "opened", 0x40: "moved away", 0x80: "moved in", 0x100: "made",
               0x200: "removed", 0x400: "watched folder removed", 0x800: "watched folder moved"}


def processes_at_home(home):
    """The pids of the processes whose HOME is `home` (the user's session and what it started)
    or that hold a file of it open: a process on its way out has let go of its environment
    before its files."""
    def link(path):
        try:
            return os.readlink(path)
        except OSError:  # a file let go of while read
            return ""

    found = []
    marker = f"HOME={home}".encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                at_home = marker in environ.read().split(b"\0")
            held = [link(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")]
        except OSError:  # a process that has ended
            continue
        if at_home or any(path == home or path.startswith(home + "/") for path in held):
            found.append(int(pid))
    return found


def snapshot(home):
    """Every folder and file under `home`: each file's bytes' digest, each link's target."""
    found = {}
    for root, folders, files in os.walk(home):
        found[os.path.relpath(root, home)] = "folder"
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                found[os.path.relpath(path, home)] = "link " + os.readlink(path)
            elif os.path.isfile(path):
                with open(path, "rb") as contents:
                    found[os.path.relpath(path, home)] = hashlib.sha256(contents.read()).hexdigest()
            else:
                found[os.path.relpath(path, home)] = "other"
    return found


class FolderWatch:
    """inotify watches on every folder under a home: what was done there while they stood."""

    def __init__(self, home):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.folders = {}
        # Listed whole before the first watch, so that the listing is not among the events.
        for root in [root for root, _, _ in os.walk(home)]:
            wd = self.libc.inotify_add_watch(self.fd, root.encode(), IN_ALL_EVENTS)
            if wd < 0:
                raise OSError(ctypes.get_errno(), f"inotify_add_watch {root}")
            self.folders[wd] = root

    def events(self):
        """Each event so far as "PATH: what", then closes the watch."""
        said = []
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            offset = 0
            while offset < len(data):
                wd, mask, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode(errors="replace")
                offset += 16 + length
                if mask & IN_Q_OVERFLOW:
                    said.append("more events than the watch could keep")
                    continue
                what = ", ".join(text for bit, text in EVENT_NAMES.items() if mask & bit)
                said.append(f"{os.path.join(self.folders.get(wd, '?'), name)}: {what}")
        os.close(self.fd)
        return said


def main():
    ostrel, kit, desktop_file, work = map(os.path.abspath, sys.argv[1:5])
    for tool in ("/usr/libexec/evolution-source-registry", "/usr/libexec/evolution-addressbook-factory",
                 "/usr/libexec/dconf-service", "dbus-run-session"):
        if shutil.which(tool) is None:
            print(f"users_own_book: {tool} is missing; run scripts/setup-deps", flush=True)
            return MISSING
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    work = os.path.realpath(work)
    home = os.path.join(work, "user")

    # The user's own address book, with the owner's card among its cards, and the files a
    # desktop's panels read (bookmarks, recent files).
    added = subprocess.run(["sh", BOOK_SESSION, home, "--", "/usr/bin/python3", ADD_CARDS, "+1 415 555 0126"],
                           capture_output=True, text=True, timeout=300)
    if not check(added.returncode == 0, f"the user's own address book takes cards ({added.stderr.strip()[-600:]})"):
        return 1
    for path, text in ((".config/gtk-3.0/bookmarks", f"file://{home}/Documents Documents\n"),
                       (".local/share/recently-used.xbel", "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"/>\n")):
        os.makedirs(os.path.dirname(os.path.join(home, path)), exist_ok=True)
        with open(os.path.join(home, path), "w", encoding="utf-8") as made:
            made.write(text)
    os.makedirs(os.path.join(home, "Documents"), exist_ok=True)
    # The user's Flatpak applications, whose folder a desktop lists among the data folders.
    flatpak = os.path.join(home, ".local/share/flatpak/exports/share")
    os.makedirs(os.path.join(flatpak, "applications"), exist_ok=True)
    os.makedirs(os.path.join(flatpak, "icons"), exist_ok=True)
    # The address book's services leave with the bus that started them.
    if not check(wait_until(lambda: not processes_at_home(home), 120),
                 f"the setting up of the user's book has ended ({processes_at_home(home)})"):
        return 1

    # The user's own session bus, as a desktop leaves it for the programs started from it: it
    # starts the address book on demand. It is started before the watch begins.
    session = subprocess.Popen(["sh", BOOK_SESSION, home, "--", "sh", "-c",
                                'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat >/dev/null'],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        address = session.stdout.readline().strip()
        if not check(address.startswith("unix:"), f"the user's session bus is up ({address})"):
            return 1
        before = snapshot(home)
        watch = FolderWatch(home)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("XDG_") and key not in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS")}
        env.update(HOME=home, DBUS_SESSION_BUS_ADDRESS=address, XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
                   XDG_DATA_DIRS=f"{flatpak}:/usr/local/share:/usr/share", OSTREL_WHOLE_ONLY=GROUPS)
        for key in ("OSTREL_WHOLE_CLAIMS", "OSTREL_WHOLE_PART"):
            env.pop(key, None)
        ran = subprocess.run(["sh", os.path.join(HERE, "run-whole"), ostrel, kit, desktop_file,
                              os.path.join(work, "run")], env=env, cwd=work)
        touched = watch.events()
    finally:
        session.stdin.close()
        session.wait(60)
    if ran.returncode == MISSING == 77:
        return 77
    check(ran.returncode == 0, f"the whole-application checks ({GROUPS}) pass from the environment of a user "
                               f"whose own address book holds cards ({ran.returncode})")
    check(not touched, "nothing in the user's home is opened, changed, made or removed "
                       f"({'; '.join(touched[:12])}{' …' if len(touched) > 12 else ''})")
    after = snapshot(home)
    changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
    check(not changed, f"the user's home holds the same files, with the same bytes ({', '.join(changed[:12])})")
    return report_failures()


if __name__ == "__main__":
    sys.exit(main())

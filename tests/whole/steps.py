"""The shared steps of the whole-application checks: what a check does to the running
application and how it looks at it, each named for what it does. Every file of groups/ begins
with `from steps import *`; groups/README.md lists what is here. Imported by whole_app.py inside
the run's private X server and session bus (run-whole), whose accessibility bus it asks for
before pyatspi is loaded."""

import contextlib
import glob  # noqa: F401  (for the groups, with the rest)
import os
import re
import shutil
import signal
import subprocess
import sys
import time

OSTREL, OSTREL_KIT, DESKTOP_FILE, WORK = sys.argv[1:5]
# Qt's own text box (tests/helpers/StockTextBox.cpp), when run-whole was given it.
STOCK_TEXT_BOX = sys.argv[5] if len(sys.argv) > 5 and sys.argv[5] else None
# `sh TEST_SESSION HOME [NAME=PROGRAM …] -- COMMAND …`: a session of a check's own, its home and
# a bus that starts only the services named (tests/support/test-session).
SUPPORT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support")
TEST_SESSION = os.path.join(SUPPORT, "test-session")
A11Y_BUS = "org.a11y.Bus=/usr/libexec/at-spi-bus-launcher"
sys.path.insert(0, SUPPORT)
from checks import FAILURES, bus_starts, check, report_failures, wait_until  # noqa: E402,F401  (for the groups)


BIG_MESSAGES = 1_000_000


# ---- the accessibility bus, before any application starts
subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                "org.a11y.Bus.GetAddress"], check=True, capture_output=True)
import pyatspi  # noqa: E402  (needs the bus above)
from gi.repository import Atspi, GLib  # noqa: E402


# A call into the application waits for its answer for up to a minute, not libatspi's 0.8 s:
# a busy machine's application answers late (an action's handler runs before its reply), and
# only a hung one should fail a check.
Atspi.set_timeout(60_000, 60_000)


# ---- the accessibility tree
def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def application_named(name):
    """The application of that name on the accessibility bus, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name == name:
                return child
        except Exception:  # an application that has ended, still listed for a moment
            continue
    return None


def ostrel_app():
    return application_named("Ostrel")


def text_units(text):
    """The length of `text` in UTF-16 units, which Qt's text interface counts positions in (an
    emoji as two)."""
    return len(text.encode("utf-16-le")) // 2


def frames(app):
    if app is None:
        return []
    found = []
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
            found.append(child)
    return found


def names_under(node, depth=0, limit=12):
    if node is None or depth > limit:
        return []
    names = [node.name] if node.name else []
    for i in range(min(node.childCount, 200)):
        try:
            names += names_under(node.getChildAtIndex(i), depth + 1, limit)
        except Exception:  # a node that went away while walking
            pass
    return names


def nodes_named(node, names, depth=0, limit=8):
    if node is None or depth > limit:
        return []
    found = [node] if node.name in names else []
    for i in range(min(node.childCount, 200)):
        try:
            found += nodes_named(node.getChildAtIndex(i), names, depth + 1, limit)
        except Exception:  # a node that went away while walking
            pass
    return found


def find_node(node, role, name, depth=0, limit=14):
    """The first node under `node` with that role and name, or None."""
    if node is None or depth > limit:
        return None
    try:
        if node.getRole() == role and node.name == name:
            return node
        for i in range(node.childCount):
            found = find_node(node.getChildAtIndex(i), role, name, depth + 1, limit)
            if found is not None:
                return found
    except Exception:  # a node that went away while it was walked
        return None
    return None


def find_matching(node, test, depth=0, limit=14):
    """The first node under `node` that passes `test`, or None."""
    if node is None or depth > limit:
        return None
    try:
        if test(node):
            return node
        for i in range(node.childCount):
            found = find_matching(node.getChildAtIndex(i), test, depth + 1, limit)
            if found is not None:
                return found
    except Exception:  # a node that went away while walked
        return None
    return None


def is_showing(node):
    """Whether an accessible node is on screen (False for one gone while read)."""
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # gone while read
        return False


def is_focused(node):
    """Whether an accessible node has the keyboard (False for one gone while read)."""
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:  # gone while read
        return False


def showing_node(frame, name, timeout=60):
    def probe():
        return next((n for n in nodes_named(frame, (name,), limit=18) if n.getState().contains(pyatspi.STATE_SHOWING)),
                    None)
    return wait_until(probe, timeout, 0.25)


def messages_indexed(frame, timeout):
    """Whether the window's messages are indexed for search within `timeout` seconds: until
    then a search finds names only, and the sidebar's footer says it is indexing instead of
    that the history stays private."""
    return wait_until(lambda: find_matching(frame, lambda n: (n.name or "").startswith("Private.") and is_showing(n)),
                      timeout, 0.5) is not None


def press_action(node, names=("Press", "press", "click", "Toggle", "toggle", "activate")):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return True
    return False


def press_named(frame, name):
    node = showing_node(frame, name)
    if not check(node is not None, f"\"{name}\" is on screen"):
        return False
    node.queryAction().doAction(0)
    pump()
    return True


def node_said(node):
    """A node as a check's message names it: its role and its name."""
    try:
        return f"{node.getRoleName()} \u201c{node.name}\u201d" if node is not None else "nothing"
    except Exception:  # gone while read
        return "a node that went"


def is_inside(node, holder):
    """Whether `node` is `holder` or lies under it."""
    while node is not None:
        if node == holder:
            return True
        node = node.parent
    return False


# ---- the keyboard's place
def focused_node(frame):
    """The node with the keyboard (a list's current row also reads as focused: the list is it)."""
    return find_matching(frame, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED)
                         and n.getRole() != pyatspi.ROLE_LIST_ITEM, limit=40)


def in_inspector(node):
    """Whether `node` lies in the page's inspector column (not the toolbar's Inspector button)."""
    while node is not None:
        if node.name == "Inspector" and node.getRole() not in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                                                                 pyatspi.ROLE_CHECK_BOX):
            return True
        node = node.parent
    return False


def focused_when(frame, test, timeout=60):
    """The focused node once `test` holds for it, else None after `timeout` seconds."""
    def probe():
        node = focused_node(frame)
        try:
            return node if node is not None and test(node) else None
        except Exception:  # gone while read
            return None
    return wait_until(probe, timeout, 0.2)


def focus_said(frame):
    """The focused node as a check's message names it."""
    return node_said(focused_node(frame))


class FocusEvents:
    """The nodes that take the keyboard, as AT-SPI's focus events tell it, from its making until
    `close()` (or the end of a `with` block)."""

    def __init__(self):
        self.nodes = []
        pyatspi.Registry.registerEventListener(self._seen, "object:state-changed:focused")

    def _seen(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.nodes.append(event.source)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._seen, "object:state-changed:focused")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def count(self):
        """How many focus events have come so far."""
        pump()
        return len(self.nodes)

    def last(self):
        """The node that took the keyboard last, or None."""
        pump()
        return self.nodes[-1] if self.nodes else None

    def name(self):
        """The name of the node that took the keyboard last ("" for none, or one gone)."""
        node = self.last()
        try:
            return node.name if node is not None else ""
        except Exception:  # gone
            return ""

    def said(self):
        """Every node heard taking the keyboard, as a check's message names it."""
        pump()
        return [node_said(node) for node in self.nodes]

    def passes(self, test):
        """Whether the node that took the keyboard last passes `test`."""
        node = self.last()
        try:
            return node is not None and bool(test(node))
        except Exception:  # gone while read
            return False

    def settle(self, test):
        """Waits until the node that took the keyboard last passes `test` (after a key that
        moves the keyboard there); whether it did within a minute."""
        return bool(wait_until(lambda: self.passes(test), 60, 0.05))

    def wait_for(self, test, timeout=60, since=None):
        """The first node heard taking the keyboard from now on (or from the `since`-th event)
        that passes `test`, or None after `timeout` seconds."""
        start = self.count() if since is None else since

        def probe():
            pump()
            for node in self.nodes[start:]:
                try:
                    if test(node):
                        return node
                except Exception:  # gone while read
                    pass
            return None
        return wait_until(probe, timeout, 0.05)

    def after_key(self, keys, timeout=60):
        """Presses `keys` (to whichever window has the keyboard) and waits for a focus event that
        came after it: the node it gave the keyboard to, or None when none came within
        `timeout` seconds (a key that moved the keyboard nowhere)."""
        before = self.count()
        send_keys(keys)
        if not wait_until(lambda: self.count() > before, timeout, 0.05):
            return None
        return self.last()

    def reach(self, wid, test, keys="Tab", limit=80):
        """Presses `keys` in window `wid` until the node that took the keyboard last passes
        `test`; whether it did. Each key is judged only once its own focus event has come, so a
        late event never sends the next key past the node; a key that moves the keyboard
        nowhere (the end of a list) ends the walk."""
        for _ in range(limit):
            if self.passes(test):
                return True
            before = self.count()
            press_keys(wid, keys)
            if not wait_until(lambda: self.count() > before, 60, 0.05):
                break
        return self.passes(test)


def keys_stay_inside(frame, holder, keys):
    """Presses each of `keys` in turn, judging each by the focus event it brings: where it
    went outside `holder` (as "KEY: role “name”"), or that it moved the keyboard nowhere (the
    walk ends there). Starts once the keyboard is inside `holder`. An empty list when every
    key kept the keyboard inside."""
    if focused_when(frame, lambda n: is_inside(n, holder)) is None:
        return [f"the keyboard is not inside to begin with ({focus_said(frame)})"]
    outside = []
    with FocusEvents() as focus:
        for key in keys:
            node = focus.after_key(key)
            if node is None:
                outside.append(f"{key}: no focus event, the keyboard stayed on {focus_said(frame)}")
                break
            if not is_inside(node, holder):
                outside.append(f"{key}: {node_said(node)}")
    return outside


# ---- homes
def make_home(name, database=None, settings=None, raw_database=None, first_run=False):
    home = os.path.join(WORK, name)
    config = os.path.join(home, ".config", "org.ostrel.Ostrel")
    messages = os.path.join(home, "Library", "Messages")
    os.makedirs(config)
    os.makedirs(messages)
    os.makedirs(os.path.join(home, ".local", "share"))
    # A returning user has seen the tour and this version's notes, so that neither covers the
    # window under the other checks; a group that wants them says so, a first run offers them.
    values = {} if first_run else {"onboarding.welcomeCompleted": "true", "legal.acceptedVersion": "2026-06-16",
                                   "whatsNew.seenVersion": "1.1", "tour.seenVersion": "1"}
    values.update(settings or {})
    with open(os.path.join(config, "Ostrel.conf"), "w", encoding="utf-8") as conf:
        conf.write("[General]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))
    if database:
        os.symlink(database, os.path.join(messages, "chat.db"))
    if raw_database is not None:
        with open(os.path.join(messages, "chat.db"), "wb") as db:
            db.write(raw_database)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    # Each home keeps its own settings, data, caches and state, as a user's does: none is the
    # run's session's.
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_STATE_HOME=os.path.join(home, ".local", "state"), XDG_RUNTIME_DIR=runtime,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", LANG="en_US.UTF-8", TZ="UTC",
               ASAN_OPTIONS=":".join(filter(None, ("detect_leaks=0", os.environ.get("ASAN_OPTIONS")))),
               OSTREL_CONTACTS="")
    return env


def generated(messages, cache_name):
    """A sample database kept beside the run's folder for later runs. Runs side by side make it
    once: the first to want it makes it under a lock, the others wait for that one. It is
    written to a file of its own and linked into place whole; it never replaces one there:
    homes link to the path, and an application reading the file there would see its database
    replaced under it and load its list afresh."""
    import fcntl
    path = os.path.join(os.path.dirname(WORK), "whole-cache", cache_name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(path):
            part = f"{path}.part-{os.getpid()}"
            # The generator's many small allocations are its sanitizer's main cost; where they
            # were made is of no use here.
            env = dict(os.environ, ASAN_OPTIONS=":".join(filter(None, (
                os.environ.get("ASAN_OPTIONS"), "malloc_context_size=0:quarantine_size_mb=0:max_malloc_fill_size=0"))))
            subprocess.run([OSTREL_KIT, "sample-db", part, "--messages", str(messages)], check=True,
                           stdout=subprocess.DEVNULL, env=env)
            os.link(part, path)
            os.unlink(part)
    return path


def first_conversation_copy(name, text, pick):
    """A copy of the generated home, WORK/NAME-chat.db (its path), whose first listed
    conversation, the one that opens, says `text` in the message `pick` chooses: the end of a
    query of its plain messages, `m` (as "ORDER BY m.date DESC LIMIT 1")."""
    import json
    import sqlite3
    path = os.path.join(WORK, name + "-chat.db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    listed = subprocess.run([OSTREL_KIT, "conversations", path], check=True, capture_output=True, text=True).stdout
    chats = json.loads(listed.splitlines()[0])["chatIDs"]
    db = sqlite3.connect(path)
    try:
        marks = ",".join("?" * len(chats))
        row = db.execute("SELECT m.ROWID FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID "
                         f"WHERE j.chat_id IN ({marks}) AND m.associated_message_type = 0 AND m.item_type = 0 "
                         + pick, chats).fetchone()[0]
        db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (text, row))
        db.commit()
    finally:
        db.close()
    return path


def start_without_access(name):
    """A home whose chat.db (the generated 3,000 messages) belongs to another user with mode
    0600, and Ostrel started on it without the power to override file permissions (setpriv;
    the checks run as root). Returns the database's path and the running application."""
    env = make_home(name)
    chat_db = os.path.join(env["HOME"], "Library", "Messages", "chat.db")
    shutil.copy(generated(3000, "home-3000.db"), chat_db)
    os.chown(chat_db, 65534, 65534)
    os.chmod(chat_db, 0o600)
    return chat_db, start(env, ("setpriv", "--bounding-set", "-dac_override,-dac_read_search"))


def conf_value(env, key):
    path = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    try:
        with open(path, encoding="utf-8") as conf:
            for line in conf:
                if line.startswith(key + "="):
                    return line.strip().split("=", 1)[1]
    except OSError:
        pass
    return None


# ---- the application
def start(env, prefix=()):
    return subprocess.Popen([*prefix, OSTREL], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def stop(process):
    """Ends the application as the session does, with SIGTERM; its exit status."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            return process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return None
    return process.returncode


def is_ready_title(name):
    """The main window's title past loading (which shows none): "Ostrel", or the open
    conversation's name and range; never the Settings, Help or Quick Copy windows."""
    return bool(name) and not name.startswith("Ostrel ")


def scoped_title(frame, timeout=60):
    """The main window's title once it names the open conversation and, after the dash, its
    scope: the ready page may come before the conversation's count and dates reach the title.
    What the title is at the timeout otherwise."""
    return wait_until(lambda: frame.name if " \u2014 " in (frame.name or "") else None, timeout, 0.25) or frame.name


LOADING_TEXTS = ("Checking Messages access\u2026", "Finding your conversations\u2026")


def is_loading(frame):
    """Whether the window shows the loading screen, whose bare title bar readers hear as "Ostrel"."""
    return any(n.getState().contains(pyatspi.STATE_SHOWING) for n in nodes_named(frame, LOADING_TEXTS))


def ready_frame(timeout=120):
    return wait_until(lambda: next((f for f in frames(ostrel_app())
                                    if is_ready_title(f.name) and not (f.name == "Ostrel" and is_loading(f))), None),
                      timeout, 0.25)


@contextlib.contextmanager
def running(env, prefix, clean_exit=False):
    """The application started on `env` for the length of a `with` block, as (app, frame, wid)
    once its ready window shows; frame and wid are None when it never does (checked under
    `prefix` as "PREFIX: the ready page", and the block returns at once). Stopped with SIGTERM
    as the block ends; with `clean_exit`, checked to exit 0 then.

        with running(env, "mainroad") as (app, frame, wid):
            if frame is None:
                return
    """
    app = start(env)
    try:
        frame = ready_frame()
        wid = None
        if check(frame is not None, f"{prefix}: the ready page"):
            wid = (wait_until(lambda: main_windows(app.pid), 60) or [None])[0]
            if not check(wid is not None, f"{prefix}: the ready window is on screen"):
                frame = None
        yield app, frame, wid
    finally:
        status = stop(app)
        if clean_exit:
            check(status == 0, f"{prefix}: Ostrel exits 0 on SIGTERM ({status})")


def access_page(prefix):
    """The window once it shows the access page (checked, the check named after `prefix`), or None."""
    frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
    if not check(frame is not None and showing_node(frame, "Allow access to chat.db", 60) is not None,
                 prefix + "an unreadable chat.db shows the access page"):
        return None
    return frame


# ---- windows
def main_windows(pid):
    """Visible top-level X windows of the process that are at least the minimum size."""
    found = []
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), ""], capture_output=True, text=True)
    for wid in result.stdout.split():
        geometry = window_size(wid)
        if geometry and geometry[0] >= 820 and geometry[1] >= 520:
            found.append(wid)
    return found


def window_size(wid):
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    if "(the root window)" in info:
        return None
    width = re.search(r"Width: (\d+)", info)
    height = re.search(r"Height: (\d+)", info)
    return (int(width.group(1)), int(height.group(1))) if width and height else None


def title_properties(wid):
    """The X window's title as the window manager reads it: its _NET_WM_NAME and WM_NAME values
    (None for one not set)."""
    out = subprocess.run(["xprop", "-id", wid, "_NET_WM_NAME", "WM_NAME"], capture_output=True, text=True).stdout
    values = {}
    for name in ("_NET_WM_NAME", "WM_NAME"):
        found = re.search(r"^" + name + r"\([^)]*\) = \"(.*)\"$", out, re.M)
        values[name] = found.group(1) if found else None
    return values


def minimum_size(wid):
    hints = subprocess.run(["xprop", "-id", wid, "WM_NORMAL_HINTS"], capture_output=True, text=True).stdout
    found = re.search(r"minimum size: (\d+) by (\d+)", hints)
    return (int(found.group(1)), int(found.group(2))) if found else None


def shown_windows(pid=None):
    """The ids of the visible X windows, of one process when given."""
    args = ["xdotool", "search", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + [""]
    return set(subprocess.run(args, capture_output=True, text=True).stdout.split())


def visible_named(pid, name):
    """Visible windows of the process with that title, larger than a menu or the tray icon."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{name}$"],
                            capture_output=True, text=True)
    return [wid for wid in result.stdout.split() if (window_size(wid) or (0, 0))[0] >= 400]


def new_window(pid, known, timeout=60):
    """A visible window of `pid` at least 300 wide that is not among `known`, or None."""
    def probe():
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                                capture_output=True, text=True)
        return [w for w in result.stdout.split() if w not in known and (window_size(w) or (0, 0))[0] >= 300]
    found = wait_until(probe, timeout, 0.3)
    return found[0] if found else None


def settings_window():
    """The Settings window among the application's top-level windows (a window, not a frame)."""
    app = ostrel_app()
    if app is None:
        return None
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == "Ostrel Settings":
            return child
    return None


def help_frame(timeout=60):
    """The Help window among the application's top-level windows (a window, not a frame)."""
    def probe():
        app = ostrel_app()
        if app is None:
            return None
        children = [app.getChildAtIndex(i) for i in range(app.childCount)]
        return next((child for child in children if child is not None and child.name == "Ostrel Help"), None)
    return wait_until(probe, timeout, 0.25)


def selected_tab(frame):
    """The tab on show, told by a switch of its own that is showing (Qt's tab buttons carry no
    selected state)."""
    markers = {"General": "Play a soft sound when you copy", "Transcript": "Keep reactions",
               "Sensitive Data": "Passwords"}
    for name, marker in markers.items():
        node = find_node(frame, pyatspi.ROLE_CHECK_BOX, marker)
        if node is not None and node.getState().contains(pyatspi.STATE_SHOWING):
            return name
    return None


def settings_by_keys(pid):
    """Ctrl+, in the main window: Ostrel Settings' frame once it shows, else None after a minute."""
    press_keys(wait_until(lambda: main_windows(pid), 60)[0], "ctrl+comma")
    return wait_until(settings_window, 60, 0.25)


def open_settings_from_tray(pid):
    """Opens Settings through the tray menu: Down until "Settings…" has focus, then Return.
    Its frame, or None."""
    if not tray_choose(pid, "Settings\u2026"):
        return None
    found = wait_until(lambda: (pump(), settings_window())[1], 60, 0.25)
    if found is None:
        names = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), ""], capture_output=True,
                               text=True).stdout.split()
        titles = [subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True).stdout.strip()
                  for w in names]
        app = ostrel_app()
        children = [(app.getChildAtIndex(i).name, app.getChildAtIndex(i).getRoleName()) for i in range(app.childCount)]
        print("      children:", children, "windows:", titles, flush=True)
    return found


def help_menu(frame):
    """The menu bar's Help item and the Help menu under it, each None when it is not there."""
    bar_item = find_matching(frame, lambda n: n.name == "Help" and n.parent is not None
                             and n.parent.getRole() == pyatspi.ROLE_MENU_BAR)
    return bar_item, bar_item.getChildAtIndex(0) if bar_item is not None and bar_item.childCount else None


def menu_items(frame):
    """Every menu item under the frame's menu bar: name → (key binding, enabled)."""
    items = {}

    def walk(node, depth):
        if node is None or depth > 8:
            return
        role = node.getRole()
        if role in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM,
                    pyatspi.ROLE_MENU) and node.name and depth > 1:
            binding = ""
            try:
                binding = node.queryAction().getKeyBinding(0)
            except (NotImplementedError, AttributeError):
                pass
            state = (binding, node.getState().contains(pyatspi.STATE_ENABLED))
            # The application menu and the Window menu's first item share the name "Ostrel".
            items.setdefault(node.name, state)
            items.setdefault(node.name + " " + binding, state)
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1)

    for i in range(frame.childCount):
        child = frame.getChildAtIndex(i)
        if child is not None and child.getRole() == pyatspi.ROLE_MENU_BAR:
            walk(child, 1)
    return items


def list_rows(frame):
    """The names of the conversation list's rows (its conversations: the sparse-history card is
    the sidebar's, not the list's)."""
    conversations = find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)
    if conversations is None:
        return []
    try:
        children = [conversations.getChildAtIndex(i) for i in range(conversations.childCount)]
    except Exception:  # the list was rebuilt while read
        return []
    return [child.name for child in children if child is not None]


def settled_message_hit(conversations, word):
    """A row of the sidebar's list `conversations` whose name holds `word` and that is not the
    open conversation, once the list holds still past the search's pause; None while it changes."""
    def listed():
        rows = [conversations.getChildAtIndex(i) for i in range(conversations.childCount)]
        return rows if all(row is not None for row in rows) else None  # None: changing now
    rows = listed()
    time.sleep(0.6)  # past the search's pause: the list must hold still
    again = listed()
    if rows is None or again is None or [r.name for r in rows] != [r.name for r in again]:
        return None
    return next((row for row in rows if word in (row.name or "").lower()
                 and not row.getState().contains(pyatspi.STATE_SELECTED)), None)


# ---- the tray and popup menus
def tray_icon(pid):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), ""], capture_output=True, text=True)
    for wid in result.stdout.split():
        size = window_size(wid)
        if size and 8 <= size[0] <= 64 and 8 <= size[1] <= 64:
            return wid
    return None


def open_popup(action, pid=None):
    """Does `action` (what opens a menu) and waits until a new window is up: keys reach a menu
    only once it is, however long a busy machine takes to show it. False if none came."""
    before = shown_windows(pid)
    action()
    if wait_until(lambda: shown_windows(pid) - before, 60, 0.1):
        return True
    print("      no menu window was seen", flush=True)
    return False


def export_by_keys(frame, app, item_name, prefix):
    """Opens the page's Export menu and walks it with Down to the item whose name begins with
    `item_name`, each key followed until its item has the keyboard (the menu may open standing
    on its first item), then presses Return. False, checked, when the menu or the item is not
    reached."""
    export = find_matching(frame, lambda n: n.name == "Export" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                           and is_showing(n), limit=20)
    if not check(export is not None, f"{prefix}: the export menu is on screen"):
        return False
    with FocusEvents() as focus:
        open_popup(lambda: (export.queryAction().doAction(0), pump()), app.pid)
        item = None
        for _ in range(8):
            item = focus.after_key("Down")
            if item is None or item.name.startswith(item_name):
                break
        if not check(item is not None and item.name.startswith(item_name),
                     f"{prefix}: Down reaches {item_name} in the export menu ({node_said(item)})"):
            return False
        send_keys("Return")
    return True


def tray_choose(pid, row_name):
    """Opens the tray menu and moves down to `row_name`, then Return; True once it had focus."""
    icon = wait_until(lambda: tray_icon(pid), 60)
    if icon is None:
        return False
    with FocusEvents() as focus:
        open_popup(lambda: subprocess.run(["xdotool", "mousemove", "--window", icon, "4", "4", "click", "1"],
                                          check=True), pid)
        for _ in range(8):
            # Each Down is followed until its row has taken the focus, so that the row looked at
            # is the one this Down reached and the next Down does not overshoot.
            focus.after_key("Down")
            if focus.name() == row_name:
                break
        reached = focus.name() == row_name
    if not reached:
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        return False
    subprocess.run(["xdotool", "key", "Return"], check=True)
    return True


# ---- file panels
def go_ahead_if_warned(frame, pid, known):
    """After a copy, save or export that may first warn about flagged items: waits until either
    the warning or the file panel (a window of `pid` not among `known`) is on screen, and
    presses the warning's go-ahead if it came. On a busy machine the warning can take a while
    to come. The go-ahead's name once pressed, else None."""
    def probe():
        button = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                               and (" anyway (" in (n.name or "") or n.name == "Export Anyway"), limit=22)
        if button is not None:
            return ("warning", button)
        return ("panel", None) if new_window(pid, known, 0) is not None else None
    found = wait_until(probe, 60, 0.3)
    if not found or found[0] != "warning":
        return None
    name = found[1].name
    found[1].queryAction().doAction(0)
    pump()
    return name


def file_panel_field(timeout=60):
    """The file panel's file-name field once it has the keyboard: the focused text field of one
    of the application's dialogs. None if none has it within `timeout` seconds."""
    def probe():
        owner = ostrel_app()
        for i in range(owner.childCount if owner is not None else 0):
            window = owner.getChildAtIndex(i)
            if window is None or window.getRole() != pyatspi.ROLE_DIALOG:
                continue
            found = find_matching(window, lambda n: n.getRole() == pyatspi.ROLE_TEXT and is_focused(n), limit=30)
            if found is not None:
                return found
        return None
    return wait_until(probe, timeout, 0.3)


def type_into_file_panel(panel, path, prefix, delay=15, enter=True):
    """Types `path` over the file name of the file panel `panel` (an X window) as a user does,
    once the panel's file-name field has the keyboard (a key typed before then goes elsewhere,
    or nowhere), and presses Return once the field reads the whole path and no completion list
    would take the key (without `enter`, the caller presses it then). Whether it did, checked
    under `prefix`."""
    focus_window(panel)
    field = file_panel_field()
    if not check(field is not None, f"{prefix}: the file panel's name field has the keyboard"):
        return False
    held = release_keys()
    if held:
        check(False, f"{prefix}: no key is held down before the path is typed ({held}, let go)")
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", str(delay), path], check=True)
    typed = wait_until(lambda: field_text(field) == path, 60)
    if not check(typed, f"{prefix}: the file panel's name field reads the typed path ({field_text(field)!r})"):
        return False
    # While the field's completion list shows, Return only closes the list, as it does for a
    # user: the list learns of a folder's files in the background and may come up after the
    # last key. A path that names a file there keeps it up; a first Return closes it.
    if not wait_until(lambda: not file_completions_showing(), 60):
        subprocess.run(["xdotool", "key", "Return"], check=True)
        if not check(wait_until(lambda: not file_completions_showing(), 60),
                     f"{prefix}: the file panel's completion list closes"):
            return False
    if enter:
        subprocess.run(["xdotool", "key", "Return"], check=True)
    return True


def file_completions_showing():
    """Whether a file panel's list of completions for its typed path is on screen: a list of
    the application's own, outside its windows."""
    owner = ostrel_app()
    try:
        return any(child is not None and child.getRole() == pyatspi.ROLE_LIST and is_showing(child)
                   for child in (owner.getChildAtIndex(i) for i in range(owner.childCount if owner else 0)))
    except Exception:  # noqa: BLE001  (gone while read)
        return False


# ---- the keyboard
# The X server keeps a key down until it hears its release. An xdotool stopped between a
# key's press and its release leaves that key down for the rest of the run; the server then
# swallows the key's next press, wherever it is typed, and that letter is lost.
_X = {}


def _xlib():
    """libX11 and libXtst on a connection of their own to the run's display."""
    if not _X:
        import ctypes
        import ctypes.util
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        x11.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        x11.XKeysymToString.restype = ctypes.c_char_p
        x11.XKeysymToString.argtypes = [ctypes.c_ulong]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        _X.update(x11=x11, xtst=xtst, display=x11.XOpenDisplay(None), keymap=ctypes.c_char * 32)
    return _X


def _held_codes():
    """The keycodes the X server holds down now."""
    x = _xlib()
    x["x11"].XSync(x["display"], 0)
    keymap = x["keymap"]()
    x["x11"].XQueryKeymap(x["display"], keymap)
    return [i * 8 + bit for i, byte in enumerate(keymap.raw) for bit in range(8) if byte & (1 << bit)]


def held_keys():
    """The names of the keys the X server holds down now ("t", "Shift_L")."""
    x = _xlib()
    names = []
    for code in _held_codes():
        name = x["x11"].XKeysymToString(x["x11"].XkbKeycodeToKeysym(x["display"], code, 0, 0))
        names.append(name.decode() if name else f"keycode {code}")
    return names


def let_go(key):
    """Lets go of one key held down (a keysym name: "Control_L") at once, with no program to
    start first, for a check that times a release against what the application does."""
    x = _xlib()
    code = x["x11"].XKeysymToKeycode(x["display"], x["x11"].XStringToKeysym(key.encode()))
    x["xtst"].XTestFakeKeyEvent(x["display"], code, 0, 0)
    x["x11"].XFlush(x["display"])


def release_keys():
    """Lets go of every key the X server holds down; the names of those it let go."""
    x = _xlib()
    held = held_keys()
    for code in _held_codes():
        x["xtst"].XTestFakeKeyEvent(x["display"], code, 0, 0)
    x["x11"].XSync(x["display"], 0)
    return held


def stop_typing(process):
    """Stops an xdotool that may still be typing (or the session of a loop that runs xdotool,
    started with start_new_session), and lets go of the key it may have held."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:  # not a session of its own
            process.kill()
    process.wait()
    # What it wrote before it died reaches the server after this connection's last look.
    time.sleep(0.2)
    released = release_keys()
    if released:
        print(f"      let go of {released}, held down by the stopped xdotool", flush=True)
    return released


def focus_window(wid):
    """Gives the window the keyboard (no window manager: Qt follows the X focus)."""
    def focused():
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False, capture_output=True, timeout=10)
        now = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
        return now == wid
    wait_until(focused, 60, 0.3)
    time.sleep(0.2)


def press_keys(wid, keys):
    """Focuses the window and presses the keys."""
    focus_window(wid)
    subprocess.run(["xdotool", "key", keys], check=True)


def field_text(node):
    """The whole text of an accessible text node; None once it has gone."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:  # gone while read
        return None


def type_into(wid, field, text, delay=30, select_all=False):
    """Types `text` with real key presses into the accessible text `field` of window `wid`, as
    a user types it: the window and then the field have the keyboard before the first key, and
    no key is held down; with `select_all`, over the field's whole text selected with Ctrl+A.
    The field's text once it reads `text`, else as it reads after a minute; the caller checks it."""
    focus_window(wid)
    field.queryComponent().grabFocus()
    focused = wait_until(lambda: is_focused(field), 60)
    check(focused, f"the field \"{field.name}\" has the keyboard before {text!r} is typed")
    held = release_keys()
    if held:
        check(False, f"no key is held down before {text!r} is typed ({held}, let go)")
    if select_all:
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", str(delay), text], check=True)
    return wait_until(lambda: (lambda now: now if now == text else None)(field_text(field)), 60) or field_text(field)


# ---- pictures
def pixel(wid, x, y):
    text = subprocess.run(["import", "-window", wid, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], capture_output=True,
                          text=True).stdout
    found = re.search(r"#([0-9A-Fa-f]{6})", text)
    return found.group(1).upper() if found else None


SHOTS = os.path.join(WORK, "shots")


# ---- light and dark: the desktop portal's colour scheme, faked by fake_portal.py on this bus
PORTAL_NO_PREFERENCE, PORTAL_DARK, PORTAL_LIGHT = 0, 1, 2


def portal_call(interface, method, parameters, reply_type=None):
    from gi.repository import Gio  # noqa: E402  (beside GLib above)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", interface, method,
                         parameters, GLib.VariantType.new(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def portal_scheme():
    """The colour scheme the faked portal tells applications now."""
    reply = portal_call("org.freedesktop.portal.Settings", "ReadOne",
                         GLib.Variant("(ss)", ("org.freedesktop.appearance", "color-scheme")), "(v)")
    return reply.unpack()[0]


def set_portal_scheme(scheme):
    """Changes the desktop's colour scheme as a user does in the desktop's settings: every
    application following the desktop hears SettingChanged."""
    portal_call("org.ostrel.WholeCheck.Appearance", "Set", GLib.Variant("(u)", (scheme,)))


def window_picture(wid):
    """The window's pixels now: (width, height, RGB bytes), or None once it has gone."""
    size = window_size(str(wid))
    if size is None:
        return None
    raw = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"], capture_output=True).stdout
    return (size[0], size[1], raw) if len(raw) == size[0] * size[1] * 3 else None


def picture_background(picture):
    """The colours at the middle of each of the window's edges, a few pixels in (clear of
    rounded corners): the window's own background wherever a page leaves its margin."""
    width, height, raw = picture
    points = [(width - 6, height // 2), (6, height // 2), (width // 2, height - 6), (width // 2, 6)]
    return ["%02X%02X%02X" % tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x, y in points]


def _brightness(colour):
    return sum(int(colour[i:i + 2], 16) for i in (0, 2, 4))


def _darker(before, after):
    """Whether most of the background points went darker from `before` to `after` (a sheet's
    or the tour's dimming keeps the window's own scheme readable this way)."""
    return sum(_brightness(b) - _brightness(a) > 30 for b, a in zip(before, after)) >= 3


def settled_picture(wid, changed=lambda points: True, timeout=60, background_only=False):
    """The window's picture once `changed` holds for its background points and two looks a
    moment apart agree (the repaint has finished); None if that never happens. With
    `background_only`, for a question about the window's scheme alone, the two looks need only
    agree on the background points: a fade elsewhere in the window (a scroll bar's) does not
    hold it up."""
    last = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        picture = window_picture(wid)
        if picture is None:
            return None
        agree = last is not None and (picture_background(last) == picture_background(picture) if background_only
                                      else last[2] == picture[2])
        if changed(picture_background(picture)) and agree:
            return picture
        last = picture
        time.sleep(0.15)
    return None


def keep_shots(wid, name, on_our_bus=True):
    """Keeps pictures of the whole window in both schemes, WORK/shots/<name>-light.png and
    <name>-dark.png, for a person to look at after the run: turns the faked desktop's scheme to
    each in turn, waits until the window has repainted in it, and turns it back to the scheme it
    found. Checks that the window's background went darker from the light picture to the dark
    one (a window that does not follow the desktop fails here). An application on a session bus
    of its own never hears the faked desktop: its window is kept as it is, in light."""
    os.makedirs(SHOTS, exist_ok=True)
    if not on_our_bus:
        subprocess.run(["import", "-window", str(wid), os.path.join(SHOTS, f"{name}-light.png")], capture_output=True)
        return
    try:
        found = portal_scheme()
    except GLib.Error as error:
        check(False, f"{name}: the faked desktop portal answers ({error.message})")
        return
    order = ("dark", "light") if found == PORTAL_DARK else ("light", "dark")
    backgrounds = {}
    for scheme in order:
        set_portal_scheme(PORTAL_DARK if scheme == "dark" else PORTAL_LIGHT)
        first = next(iter(backgrounds.values()), None)
        if first is None:
            picture = settled_picture(wid)
        elif scheme == "dark":
            picture = settled_picture(wid, lambda points: _darker(first, points))
        else:
            picture = settled_picture(wid, lambda points: _darker(points, first))
        if picture is None:
            break
        width, height, raw = picture
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                        os.path.join(SHOTS, f"{name}-{scheme}.png")], input=raw, capture_output=True)
        backgrounds[scheme] = picture_background(picture)
    set_portal_scheme(found)
    if len(backgrounds) == 2:
        back = backgrounds[order[0]]
        # Back in the scheme it was found in before anything else looks at it: the next
        # pictures of this window take whatever it shows as the scheme the desktop has.
        restored = settled_picture(wid, lambda points: not _darker(back, points) and not _darker(points, back),
                                   background_only=True)
        check(restored is not None, f"{name}: the window comes back to the scheme it was found in ({back[0]})")
    light, dark = backgrounds.get("light", ["?"]), backgrounds.get("dark", ["?"])
    check(len(backgrounds) == 2, f"{name}: the window's background is light, then dark ({light[0]} / {dark[0]})")


# ---- Orca
# How long the application leaves a window to settle after an announcement is asked for
# before it speaks it (AnnouncementLabel's settle time).
ANNOUNCEMENT_SETTLE = 0.25


def orca_caught_up(orca, prefix):
    """Waits, as a user waits for the reader, until Orca has dealt with every event it was
    sent (speech.Orca.wait_caught_up); checked under `prefix`, since a step taken while Orca is
    behind may have what it should say dropped with the flood."""
    return check(orca.wait_caught_up(), f"{prefix}: Orca catches up with what it was sent")


def orca_heard_everything(orca, node, prefix):
    """Before a check that Orca said nothing more: waits past the time the application leaves a
    window to settle before it speaks an announcement, asks the application about `node` (so
    that its own loop has run past that time too, and sent whatever it was to say), and then
    until Orca has dealt with all of it; checked under `prefix`."""
    time.sleep(4 * ANNOUNCEMENT_SETTLE)
    try:
        node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)  # never cached: a call answered by the application
    except Exception:  # gone: the application answered all the same
        pass
    return orca_caught_up(orca, prefix)


def start_with_orca(name, env, prefix=None):
    """The application on `env`, its window and Orca listening once the page is ready:
    (app, frame, wid, orca), the last three None when the page did not come. Orca's log is
    WORK/NAME-orca; the check's message begins with `prefix` (`name` when None)."""
    import speech
    app = start(env)
    frame = ready_frame()
    if not check(frame is not None, f"{prefix or name}: the ready page"):
        return app, None, None, None
    wid = wait_until(lambda: main_windows(app.pid), 60)[0]
    orca = speech.start_orca(env, os.path.join(WORK, name + "-orca"))
    focus_window(wid)
    return app, frame, wid, orca


@contextlib.contextmanager
def long_conversation_with_orca(name, env, index, prefix):
    """The application on `env` (from long_home) for a `with` block, Orca listening and the long
    conversation at `index` open: (app, frame, wid, orca), frame its window; None when the page
    or Orca did not come, or the conversation did not open (checked). Orca and the application
    are stopped at its end."""
    app, frame, wid, orca = start_with_orca(name, env, prefix)
    try:
        if orca is None or not check(open_row(frame, index), f"{prefix}: the long conversation opens"):
            yield None
        else:
            yield app, ready_frame(), wid, orca
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


@contextlib.contextmanager
def first_start_heard(env, name):
    """The application's start with Orca listening from before it, as on a desktop, for a `with`
    block: (orca, the mark before the start, app, frame, wid), frame and wid None when no window
    came within the minute (checked); the window has been given the keyboard. Orca's log is
    WORK/NAME-orca; Orca and the application are stopped at the block's end."""
    import speech
    orca = speech.start_orca(env, os.path.join(WORK, name + "-orca"))
    app = None
    try:
        start_mark = orca.mark()
        app = start(env)
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        wid = (wait_until(lambda: main_windows(app.pid), 60) or [None])[0]
        if check(frame is not None and wid is not None, f"{name}: the first start opens a window"):
            focus_window(wid)
        else:
            frame = wid = None
        yield orca, start_mark, app, frame, wid
    finally:
        orca.stop()
        if app is not None:
            stop(app)


def said(text):
    """The pattern of an announcement as Orca speaks it: "notification" and the text, with the
    full stop Orca adds after one that has none."""
    return rf"^notification {re.escape(text)}\.?$"


def heard_row(text):
    """The pattern of a list row as Orca speaks it when the keyboard reaches it: its name, with
    the full stop Orca adds after one that has none."""
    return rf"^{re.escape(text)}\.?$"


def spoken(orca, pattern, since, what):
    """Checks that Orca says something `pattern` matches after `since`; what it said. Orca is
    left to catch up afterwards, so that the next step does not find it behind."""
    heard = orca.wait_spoken(pattern, since)
    orca_caught_up(orca, what)
    check(heard is not None, f"{what} (heard {orca.spoken_since(since)[-6:]})")
    return heard


def heard_line(orca, since, line):
    """Whether Orca said the line since `since`, whole: its longest word and its last one in one
    utterance (whatever it made of tabs and symbols)."""
    words = re.findall(r"[A-Za-z0-9]{2,}", line)
    if not words:
        return True
    longest, last = max(words, key=len), words[-1]
    return orca.wait_spoken(rf"(?=.*{re.escape(longest)}).*\b{re.escape(last)}\b", since) is not None


# The first-run pages as they are read: (title, text); and the ask page's choices as named.
SETUP_WELCOME = ("Give your AI the whole conversation",
                 "Ostrel turns an iMessage thread into a clean transcript for your AI.")
SETUP_ASK = ("What do you want to ask first?", "Ostrel adds the matching prompt after the transcript.")
SETUP_TERMS = ("Before you start", "One tip, and two things to confirm.")
SETUP_CHOICES = ("Summarize it, How it started and changed", "Read the tone, Who leads, and the mood",
                 "Find something, Every mention of one topic", "Draft a reply, In your own voice")


def said_in_order(orca, since, parts, prefix):
    """Checks that Orca says each of `parts` ((what, text) pairs) after `since`, in that order,
    whether in one utterance or several; then lets Orca catch up."""
    for _, text in parts:
        orca.wait_spoken(re.escape(text), since)
    orca_caught_up(orca, prefix)
    heard = " | ".join(orca.spoken_since(since))
    at = [heard.find(text) for _, text in parts]
    ordered = all(position >= 0 for position in at) and at == sorted(at)
    return check(ordered, f"{prefix}: Orca says {', then '.join(what for what, _ in parts)} "
                          f"(heard {heard[-700:]!r})")


def page_opens(orca, frame, since, texts, control, prefix):
    """Checks that the keyboard lands on the control `control` (a test of a node) and that Orca
    says the page's title and text (`texts`), then that control, after `since`; the focused
    node, or None."""
    node = focused_when(frame, control)
    if not check(node is not None, f"{prefix}: the keyboard starts on the page ({focus_said(frame)})"):
        return None
    said_in_order(orca, since, (("title", texts[0]), ("text", texts[1]), ("control with the keyboard", node.name)),
                  prefix)
    return node


# ---- the pointer
def move_pointer(x, y):
    """Moves the pointer to (x, y) and waits until the X server has it there. A pointer already
    there is left alone: xdotool's wait for a move that never comes lasts some fifteen seconds."""
    here = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                          timeout=60).stdout.split()
    if f"X={x}" not in here or f"Y={y}" not in here:
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True, timeout=60)


def click_at(x, y):
    """A real click of the pointer's first button at (x, y), as the X server delivers a user's:
    the pointer arrives there first."""
    move_pointer(x, y)
    subprocess.run(["xdotool", "click", "1"], check=True, timeout=60)


def click(node):
    """A real click of the pointer's first button at the middle of `node`."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click_at(extents.x + extents.width // 2, extents.y + extents.height // 2)


# ---- the keyboard's way onto controls
def send_keys(keys):
    """Presses `keys` in whichever window has the keyboard now (press_keys gives a window the
    keyboard first)."""
    subprocess.run(["xdotool", "key", keys], check=True)


def take_keyboard(node):
    """Gives `node` the keyboard, as Tab would bring it there; whether it has it within a minute."""
    node.queryComponent().grabFocus()
    return bool(wait_until(lambda: is_focused(node), 60))


def unnamed_focusable(node, path=(), depth=0, found=None):
    """The controls under `node` that take focus and show, but have no name: each as its
    role and the names of the nodes above it."""
    found = [] if found is None else found
    if node is None or depth > 40:
        return found
    try:
        state = node.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            return found
        role = node.getRole()
        if (state.contains(pyatspi.STATE_FOCUSABLE) and not (node.name or "").strip()
                and role not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW)):
            found.append(node.getRoleName() + " under " + " / ".join(p for p in path[-3:] if p))
        for i in range(min(node.childCount, 400)):
            unnamed_focusable(node.getChildAtIndex(i), path + (node.name or "",), depth + 1, found)
    except Exception:  # a node that went away while walked
        pass
    return found


# ---- what is on screen
def on_screen(frame, test, timeout=60, limit=40):
    """The first node under `frame` (looking `limit` levels deep) that shows and passes `test`,
    once there is one; None after `timeout` seconds."""
    def probe():
        return find_matching(frame, lambda n: is_showing(n) and test(n), limit=limit)
    return wait_until(probe, timeout, 0.25)


def named_control(frame, name, timeout=60):
    """The control on screen named `name` (a button, a switch, a tab, a menu item or a row), once
    there is one; None after `timeout` seconds."""
    return on_screen(frame, lambda n: n.name == name and n.getRole() in (
        pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX,
        pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_LIST_ITEM), timeout)


def description_now(node):
    """The node's description as the application has it now, past the bridge's own cache."""
    try:
        node.clear_cache()
    except Exception:  # an older pyatspi
        pass
    return node.description


def hero_button(frame, timeout=60):
    """The page's main button on screen ("Copy for …" or "Save for Upload"), once it shows; None
    after `timeout` seconds."""
    return on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                     and ((n.name or "").startswith("Copy for ") or n.name == "Save for Upload"), timeout)


def transcript(frame, timeout=60):
    """The reading view's text on screen, once it shows; None after `timeout` seconds."""
    return on_screen(frame, lambda n: n.name == "Transcript, reading view", timeout)


def transcript_text(frame):
    """What the reading view on screen reads now ("" while there is none)."""
    node = transcript(frame, 5)
    if node is None:
        return ""
    text = node.queryText()
    return text.getText(0, min(text.characterCount, 400000))


def fit_sentence(frame):
    """The fit sentence's words as spoken: its text label under the node named "Fit"."""
    fit = find_matching(frame, lambda n: n.name == "Fit" and is_showing(n), limit=24)
    if fit is None:
        return ""
    return next((n for n in names_under(fit) if n.endswith(".") and n != "Fit"), "")


def fit_reads(frame, sentence, timeout=60):
    """Whether the fit sentence comes to read `sentence` within `timeout` seconds."""
    return wait_until(lambda: fit_sentence(frame) == sentence, timeout, 0.25)


def message_word_counts(node, letters):
    """How often each word of `letters` letters or more (lower-cased) stands in the messages
    shown in the transcript `node` (the text after each line's tab)."""
    text = node.queryText()
    shown = text.getText(0, min(text.characterCount, 200000))
    bodies = " ".join(line.split("\t", 1)[1] for line in shown.split("\n") if "\t" in line)
    counts = {}
    for word in re.findall(r"[A-Za-z]{%d,}" % letters, bodies):
        counts[word.lower()] = counts.get(word.lower(), 0) + 1
    return counts


def common_word(node):
    """A word of three letters or more that the messages shown in the transcript `node` hold at
    least twice (one not too common where there is one), or None."""
    counts = message_word_counts(node, 3)
    frequent = [word for word, count in counts.items() if count >= 2]
    return max(frequent, key=lambda w: (counts[w] < 50, counts[w])) if frequent else None


def word_found_a_few_times(transcript):
    """A word of four letters or more that the messages on the page hold three to ten times."""
    counts = message_word_counts(transcript, 4)
    few = sorted(word for word, count in counts.items() if 3 <= count <= 10)
    return few[len(few) // 2] if few else None


def transcript_selection(transcript):
    """The transcript's selection (start, end, text) and its caret; None without a selection."""
    text = transcript.queryText()
    if text.getNSelections() < 1:
        return None
    start, end = text.getSelection(0)
    return start, end, text.getText(start, end), text.caretOffset


def caret_on_match(transcript, word):
    """The selection and caret once the selection is `word` with the caret at its end, else None."""
    now = transcript_selection(transcript)
    return now if now and now[2].lower() == word and now[3] == now[1] else None


# ---- the sidebar's list
def rows_of(listed):
    """The rows of the list `listed` as it holds them now; none while it is rebuilt."""
    try:
        return [listed.getChildAtIndex(i) for i in range(listed.childCount)]
    except Exception:  # noqa: BLE001  (changing now)
        return []


def selected_place(listed):
    """The place of the list's selected row, or None."""
    for at, row in enumerate(rows_of(listed)):
        try:
            if row is not None and row.getState().contains(pyatspi.STATE_SELECTED):
                return at
        except Exception:  # noqa: BLE001  (gone while read)
            pass
    return None


def title_names_row(title, label):
    """Whether the window title `title` names the conversation of the row read as `label`."""
    name = (title or "").split(" \u2014 ")[0]
    return bool(name) and (label + ", ").startswith(name + ", ")


def list_row(frame, index):
    """The sidebar row at `index` among the conversations' rows (a card has no label), or None."""
    conversations = find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)
    if conversations is None:
        return None
    rows = [conversations.getChildAtIndex(i) for i in range(conversations.childCount)]
    rows = [row for row in rows if row is not None and ", " in (row.name or "")]
    return rows[index] if index < len(rows) else None


def list_row_name(frame, index):
    """The conversation's name of the sidebar row at `index`, once it is listed; None after a minute."""
    row = wait_until(lambda: list_row(frame, index), 60, 0.25)
    return row.name.split(", ")[0] if row is not None else None


def open_row(frame, index):
    """Clicks the sidebar row at `index`; True once the window is titled after it."""
    row = wait_until(lambda: list_row(frame, index), 60, 0.25)
    if row is None:
        return False
    name = row.name.split(", ")[0]
    click(row)
    return bool(wait_until(lambda: (ready_frame(5) or frame).name.startswith(name), 60, 0.25))


# ---- popup menus
_LAST_MENU = []


def _menu_item(node):
    try:
        return node is not None and node.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                                        pyatspi.ROLE_RADIO_MENU_ITEM)
    except Exception:  # gone while read
        return False


def popup_item(name, opener):
    """A showing item named `name` of the popup menu that `opener` opens, or None (always None
    for no name: the menu is only opened, for `last_popup_menu`). Open popups
    are not children of the application in the tree: the menu is found through the item that
    takes focus on Down. A focus event of the window's own, late on a busy machine, is not
    taken for the menu's."""
    with FocusEvents() as focus:
        open_popup(opener)
        subprocess.run(["xdotool", "key", "Down"], check=True)
        wait_until(lambda: _menu_item(focus.last()), 60)
        if not _menu_item(focus.last()):
            return None
        menu = focus.last().parent
        _LAST_MENU.append(menu)

        def items():
            # A busy application may still be filling the menu's children in the tree.
            try:
                children = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
                return children if all(child is not None for child in children) else None
            except Exception:  # gone while read
                return None
        if not name:
            wait_until(items, 60, 0.1)
            return None
        # The item may show a moment after the menu's children are in the tree.
        return wait_until(lambda: next((item for item in items() or [] if item.name == name and is_showing(item)), None),
                          60, 0.1)


def last_popup_menu():
    """The popup menu whose item took focus last through `popup_item`."""
    return _LAST_MENU[-1] if _LAST_MENU else None


# ---- the sensitive-data warning
def warning_go_ahead(frame, timeout=60):
    """The warning's go-ahead button while the warning is on screen, once it is; None after
    `timeout` seconds (0: now)."""
    return on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and " anyway (" in (n.name or ""),
                     timeout)


def warning_gone(frame):
    """Whether the warning goes from the screen within a minute."""
    return wait_until(lambda: warning_go_ahead(frame, 0.3) is None, 60, 0.2)


def warning_card(frame):
    """The warning's card: the go-ahead's holder (the header's found line shares its name)."""
    node = warning_go_ahead(frame)
    while node is not None and node.name != "Sensitive data":
        node = node.parent
    return node


# ---- saving files
def new_windows(pid, known):
    """The visible windows of `pid` at least 300 wide that are not among `known` (a file panel)."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                            capture_output=True, text=True)
    return [w for w in result.stdout.split() if w not in known and (window_size(w) or (0, 0))[0] >= 300]


def answer_file_panel(app, known, target, prefix, shot=None):
    """Types `target` into the file panel that opens over the window (a window of the
    application not among `known`) and accepts it; whether it did, checked under `prefix`.
    With `shot`, keeps pictures of the panel under that name."""
    panel = wait_until(lambda: new_windows(app.pid, known), 60, 0.3)
    if not check(bool(panel), f"{prefix}: the file panel opens"):
        return False
    if shot:
        keep_shots(panel[0], shot)
    return type_into_file_panel(panel[0], target, prefix)


def saved_confirmations(pid):
    """The saved file's confirmation panels on screen: a popup of its own, out of the
    application's tree, found as the only windows of the process that wide."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                            capture_output=True, text=True)
    return [w for w in result.stdout.split() if (window_size(w) or (0, 0))[0] == 340]


# ---- the clipboard
def clipboard(target=None):
    """What the clipboard holds now (as the `target` type when given); "" when it holds nothing."""
    command = ["xclip", "-selection", "clipboard", "-o"] + (["-t", target] if target else [])
    result = subprocess.run(command, capture_output=True, timeout=10)
    return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else ""


def set_clipboard(text):
    """Puts `text` on the clipboard, as another application's copy does."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), check=True, timeout=10)


# ---- other windows of the application
def named_window(pid, title, timeout=10):
    """The process's visible window whose title is exactly `title` (xdotool's name search
    also matches other windows of the process), or None."""
    def probe():
        for wid in visible_named(pid, title):
            name = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout.strip()
            if name == title:
                return wid
        return None
    return wait_until(probe, timeout, 0.25)


def focused_window():
    """The X window that has the keyboard now."""
    return subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()


def quick_copy_windows(pid):
    """The process's visible windows titled as the Quick Copy panel (both conditions, not either)."""
    result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name",
                             "^Ostrel Quick Copy$"], capture_output=True, text=True)
    return result.stdout.split()


def quick_copy_highlighted(panel):
    """The name of the Quick Copy row that is highlighted (selected to a screen reader)."""
    rows = find_matching(panel, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST, limit=24)
    if rows is None:
        return None
    for i in range(rows.childCount):
        row = rows.getChildAtIndex(i)
        if row is not None and row.getState().contains(pyatspi.STATE_SELECTED):
            return row.name
    return None


# The undo tip's text, as its panel is named.
UNDO_TIP = "Changed your mind? Ctrl+Z\u00a0undoes\u00a0it."


def help_rows(frame, limit=14):
    """The names of the Help window's topics as listed now, looking `limit` levels deep for the
    list; None while it is not there."""
    topics = find_matching(frame, lambda n: n.name == "Help Topics" and n.getRole() == pyatspi.ROLE_LIST, limit=limit)
    if topics is None:
        return None
    try:
        return [topics.getChildAtIndex(i).name for i in range(topics.childCount)]
    except Exception:  # the list was rebuilt while read
        return None


# ---- Settings and its prompts
PROMPT_FIELD = "What do you want to ask about a conversation?"


def settings_wid(pid):
    """The Settings window's X window, or None."""
    return named_window(pid, "Ostrel Settings")


def open_tab(frame, name):
    """Presses the tab `name` of the window `frame`; whether it could."""
    tab = find_node(frame, pyatspi.ROLE_PAGE_TAB, name)
    return tab is not None and press_action(tab)


def undo_titles(main_frame):
    """The Edit menu's Undo and Redo items as titled now (each None when not there)."""
    items = menu_items(main_frame)
    undo = next((name for name in items if name.startswith("Undo") and " Ctrl+" not in name), None)
    redo = next((name for name in items if name.startswith("Redo") and " Ctrl+" not in name), None)
    return undo, redo


def prompt_field(frame):
    """The prompt editor's field on screen, once it shows; None after a minute."""
    return wait_until(lambda: next((n for n in nodes_named(frame, (PROMPT_FIELD,), limit=20)
                                    if n.getRole() == pyatspi.ROLE_TEXT and is_showing(n)), None), 60, 0.25)


def conf_values(env):
    """Every key=value line of the settings file, as a dict."""
    path = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    values = {}
    with open(path, encoding="utf-8") as conf:
        for line in conf:
            if "=" in line and not line.startswith("["):
                key, value = line.rstrip("\n").split("=", 1)
                values[key] = value
    return values


def saved_prompts(env):
    """The saved prompts' file, parsed; None when it is missing."""
    import json
    path = os.path.join(env["XDG_DATA_HOME"], "org.ostrel.Ostrel", "MyPrompts.json")
    try:
        with open(path, encoding="utf-8") as prompts:
            return json.load(prompts)
    except FileNotFoundError:
        return None


def prompt_texts(env):
    """The texts of the saved prompts, in the file's order."""
    stored = saved_prompts(env)
    if stored is None:
        return []
    rows = stored if isinstance(stored, list) else stored.get("prompts", [])
    return [row.get("text") for row in rows if isinstance(row, dict)]


# ---- the command line and the running instance
def instance_pid(env):
    """The pid in the instance's lock file, or None."""
    path = os.path.join(env["XDG_RUNTIME_DIR"], "org.ostrel.Ostrel", "instance.lock")
    try:
        with open(path, encoding="utf-8") as lock:
            first = lock.readline().strip()
        pid = int(first)
        os.kill(pid, 0)
        return pid
    except (OSError, ValueError):
        return None


def ostrel_command(env, *arguments, timeout=120):
    """`ostrel ARGUMENTS…` run as a user runs it beside the application: its finished process."""
    return subprocess.run([OSTREL, *arguments], env=env, capture_output=True, text=True, timeout=timeout)


# ---- sample histories made for a check
def conversations_of(path):
    """The conversations of a database as the kit lists them: the sidebar's order."""
    import json
    listed = subprocess.run([OSTREL_KIT, "conversations", path], check=True, capture_output=True, text=True).stdout
    return [json.loads(line) for line in listed.splitlines() if line.strip()]


def chat_messages(db, chat_ids):
    """The conversation's messages (not reactions or events), oldest first: ROWID and date."""
    marks = ",".join("?" * len(chat_ids))
    return db.execute("SELECT m.ROWID, m.date FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID "
                      f"WHERE j.chat_id IN ({marks}) AND m.associated_message_type = 0 AND m.item_type = 0 "
                      "AND m.date IS NOT NULL ORDER BY m.date ASC", chat_ids).fetchall()


FLAGGED_TEXT = "the card is 4111 1111 1111 1111 and the password: Tr0ub4dor&3xyz"
LONG_WORDS = ("we walked along the river after dinner and talked about the garden the weather the new "
              "kitchen table and whether the train would be late again on monday morning ")
# The conversation made long: the generated home's longest among its first few.
LONG_INDEX = 4


def flagged_copy(name):
    """A copy of the generated history, WORK/NAME.db (its path), with a card number and a
    password in the newest message of every chat, so whichever conversation opens has items
    the detector flags."""
    import sqlite3
    path = os.path.join(WORK, name + ".db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    db = sqlite3.connect(path)
    try:
        newest = db.execute("SELECT (SELECT j.message_id FROM chat_message_join j JOIN message m"
                            " ON m.ROWID = j.message_id WHERE j.chat_id = c.ROWID AND m.item_type = 0"
                            " AND m.associated_message_type = 0 ORDER BY m.date DESC LIMIT 1) FROM chat c").fetchall()
        for (row,) in newest:
            if row is not None:
                db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (FLAGGED_TEXT, row))
        db.commit()
    finally:
        db.close()
    return path


def long_home(name, settings=None, flagged=False, first_run=False):
    """A home of its own on a copy of the generated history whose fifth listed conversation is
    long: every message more than forty days older than its newest carries a paragraph, so that
    everything is too long for a small plan while its last month fits. With `flagged`, the
    newest message of that conversation holds a card number and a password; with `first_run`,
    the home of a first start (make_home). The home's environment and that conversation's index
    in the list."""
    import sqlite3
    path = os.path.join(WORK, name + ".db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    picked = conversations_of(path)[LONG_INDEX]
    db = sqlite3.connect(path)
    try:
        rows = chat_messages(db, picked["chatIDs"])
        newest = rows[-1][1]
        forty_days = 40 * 86400 * 1_000_000_000
        old = [rowid for rowid, date in rows if date is not None and date < newest - forty_days]
        each = max(200, 140_000 // max(1, len(old)))
        paragraph = (LONG_WORDS * (each // len(LONG_WORDS) + 1))[:each]
        for rowid in old:
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (paragraph, rowid))
        if flagged:
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (FLAGGED_TEXT, rows[-1][0]))
        db.commit()
    finally:
        db.close()
    return make_home(name, database=path, settings=settings, first_run=first_run), LONG_INDEX


def redaction_home(name):
    """A home of its own, with the inspector showing, on a copy of the generated history whose
    first listed conversation, the one that opens, begins with a password and then a street
    name that nothing flags. The home's environment."""
    import sqlite3
    path = os.path.join(WORK, name + ".db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    first = conversations_of(path)[0]
    db = sqlite3.connect(path)
    try:
        rows = chat_messages(db, first["chatIDs"])
        for (rowid, _), text in zip(rows, ("the wifi password: Blue42skyline", "meet me on Larkspur tomorrow")):
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (text, rowid))
        db.commit()
    finally:
        db.close()
    return make_home(name, database=path, settings={"page.showInspector": "true"})


def add_newest_message(chat_db):
    """A message newer than every other, committed by another connection into the chat whose
    last message is the oldest: its conversation moves to the top. Returns that chat's
    handle's identifier."""
    import sqlite3
    db = sqlite3.connect(chat_db)
    try:
        chat, handle, identifier = db.execute(
            "SELECT c.ROWID, h.ROWID, h.id FROM chat c JOIN chat_handle_join ch ON ch.chat_id = c.ROWID"
            " JOIN handle h ON h.ROWID = ch.handle_id JOIN chat_message_join j ON j.chat_id = c.ROWID"
            " JOIN message m ON m.ROWID = j.message_id WHERE c.style = 45"
            " GROUP BY c.ROWID ORDER BY MAX(m.date) ASC LIMIT 1").fetchone()
        newest = db.execute("SELECT MAX(date) FROM message").fetchone()[0]
        date = newest + (1_000_000_000 if newest > 10**12 else 1)
        cursor = db.execute("INSERT INTO message (guid, text, date, is_from_me, handle_id, service, item_type,"
                            " associated_message_type) VALUES (?, ?, ?, 0, ?, 'iMessage', 0, 0)",
                            ("whole-new-activity", "Are we still on for tomorrow?", date, handle))
        db.execute("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)",
                   (chat, cursor.lastrowid, date))
        db.commit()
    finally:
        db.close()
    return identifier

"""The whole application under a private X server and session bus, driven as a user drives
it: through the accessibility tree, key presses and the tray. Run by run-whole."""

import os
import re
import signal
import subprocess
import sys
import time

OSTREL, OSTREL_KIT, DESKTOP_FILE, WORK = sys.argv[1:5]
BIG_MESSAGES = 1_000_000
FAILURES = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def wait_until(probe, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


# ---- the accessibility bus, before any application starts
subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                "org.a11y.Bus.GetAddress"], check=True, capture_output=True)
import pyatspi  # noqa: E402  (needs the bus above)
from gi.repository import GLib  # noqa: E402


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def ostrel_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == "Ostrel":
            return child
    return None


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


# ---- homes
def make_home(name, database=None, settings=None, raw_database=None):
    home = os.path.join(WORK, name)
    config = os.path.join(home, ".config", "org.ostrel.Ostrel")
    messages = os.path.join(home, "Library", "Messages")
    os.makedirs(config)
    os.makedirs(messages)
    os.makedirs(os.path.join(home, ".local", "share"))
    values = {"onboarding.welcomeCompleted": "true", "legal.acceptedVersion": "2026-06-16"}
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
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=runtime,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", LANG="en_US.UTF-8", TZ="UTC",
               ASAN_OPTIONS="detect_leaks=0", OSTREL_CONTACTS="")
    return env


def generated(messages, cache_name):
    path = os.path.join(os.path.dirname(WORK), "whole-cache", cache_name)
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run([OSTREL_KIT, "sample-db", path + ".part", "--messages", str(messages)], check=True,
                       stdout=subprocess.DEVNULL)
        os.rename(path + ".part", path)
    return path


def start(env):
    return subprocess.Popen([OSTREL], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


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


def minimum_size(wid):
    hints = subprocess.run(["xprop", "-id", wid, "WM_NORMAL_HINTS"], capture_output=True, text=True).stdout
    found = re.search(r"minimum size: (\d+) by (\d+)", hints)
    return (int(found.group(1)), int(found.group(2))) if found else None


def ready_frame(timeout=120):
    return wait_until(lambda: next((f for f in frames(ostrel_app()) if f.name == "Ostrel"), None), timeout, 0.25)


def inet_sockets(pid):
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    found = []
    for table in ("tcp", "tcp6", "udp", "udp6", "raw", "raw6"):
        try:
            with open(f"/proc/{pid}/net/{table}", encoding="ascii") as lines:
                for line in list(lines)[1:]:
                    fields = line.split()
                    if len(fields) > 9 and fields[9] in inodes:
                        found.append(table)
        except OSError:
            pass
    return found


def pixel(wid, x, y):
    text = subprocess.run(["import", "-window", wid, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], capture_output=True,
                          text=True).stdout
    found = re.search(r"#([0-9A-Fa-f]{6})", text)
    return found.group(1).upper() if found else None


# ---- the checks
def check_desktop_file():
    result = subprocess.run(["desktop-file-validate", DESKTOP_FILE], capture_output=True, text=True)
    check(result.returncode == 0 and not result.stdout.strip(), "desktop-file-validate " + result.stdout.strip())


def check_main_window_and_tray():
    env = make_home("main", database=generated(3000, "home-3000.db"), settings={"appearance.theme": "dark"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "a frame named \"Ostrel\" once the conversations are loaded"):
            return
        windows = wait_until(lambda: main_windows(app.pid), 10)
        check(len(windows) == 1, f"one main window ({windows})")
        wid = windows[0]
        check(window_size(wid) == (1120, 740), f"main window 1120×740 (got {window_size(wid)})")
        check(minimum_size(wid) == (820, 520), f"minimum 820 by 520 (got {minimum_size(wid)})")
        time.sleep(0.5)
        check(pixel(wid, 900, 650) == "1E1B18", f"dark window background (got {pixel(wid, 900, 650)})")
        check(inet_sockets(app.pid) == [], f"no internet socket ({inet_sockets(app.pid)})")

        second = subprocess.run([OSTREL], env=env, capture_output=True, text=True, timeout=30)
        check(second.returncode == 0, f"a second ostrel exits 0 (got {second.returncode}: {second.stderr.strip()})")
        time.sleep(0.5)
        names = [f.name for f in frames(ostrel_app())]
        check(len(main_windows(app.pid)) == 1 and names.count("Ostrel") == 1,
              f"one frame after the second start ({main_windows(app.pid)}, {names})")
        unknown = subprocess.run([OSTREL, "no-such-command"], env=env, capture_output=True, text=True, timeout=30)
        check(unknown.returncode == 2, f"an unknown command exits 2 (got {unknown.returncode})")

        check_tray(app)
    finally:
        stop(app)


def tray_icon(pid):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), ""], capture_output=True, text=True)
    for wid in result.stdout.split():
        size = window_size(wid)
        if size and 8 <= size[0] <= 64 and 8 <= size[1] <= 64:
            return wid
    return None


def check_tray(app):
    icon = wait_until(lambda: tray_icon(app.pid), 10)
    if not check(icon is not None, "the tray icon is embedded in the tray"):
        return
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # A left click opens the same menu as a right click.
    subprocess.run(["xdotool", "mousemove", "--window", icon, "4", "4", "click", "1"], check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "key", "Down"], check=True)
    wait_until(lambda: (pump(), focused)[1], 5)
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    if not check(bool(focused), "a tray menu row takes focus"):
        return
    menu = focused[-1].parent
    rows = []
    quit_row = None
    for i in range(menu.childCount):
        row = menu.getChildAtIndex(i)
        if row.getRole() == pyatspi.ROLE_SEPARATOR or not row.name:
            rows.append("—")
            continue
        binding = ""
        try:
            binding = row.queryAction().getKeyBinding(0)
        except NotImplementedError:
            pass
        enabled = row.getState().contains(pyatspi.STATE_ENABLED)
        rows.append(f"{row.name}|{binding}" + ("" if enabled else "|disabled"))
        if row.name == "Quit Ostrel":
            quit_row = row
    expected = ["Quick Copy…|Meta+Alt+L|disabled", "Open Ostrel|", "—", "Settings…|", "Quit Ostrel|Ctrl+Q"]
    check(rows == expected, f"tray rows {rows}")
    if quit_row is None:
        return
    action = quit_row.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "click", "activate", "Press"):
            action.doAction(i)
            break
    else:
        action.doAction(0)
    try:
        status = app.wait(20)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, f"Quit Ostrel exits 0 (got {status})")


def check_inspector_minimum():
    env = make_home("inspector", database=generated(3000, "home-3000.db"), settings={"page.showInspector": "true"})
    app = start(env)
    try:
        windows = wait_until(lambda: main_windows(app.pid), 60)
        check(bool(windows) and minimum_size(windows[0]) == (1080, 520),
              f"minimum 1080 by 520 with the inspector (got {windows and minimum_size(windows[0])})")
        status = stop(app)
        check(status == 0, f"SIGTERM quits cleanly (got {status})")
    finally:
        stop(app)


def check_failed():
    env = make_home("failed", raw_database=os.urandom(8192))
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        seen = wait_until(lambda: "Ostrel could not read your messages" in names_under(frame), 60, 0.5) if frame else False
        check(bool(seen), "random bytes as chat.db show \"Ostrel could not read your messages\"")
    finally:
        stop(app)


def check_loading_texts():
    env = make_home("big", database=generated(BIG_MESSAGES, "home-1000000.db"))
    app = start(env)
    try:
        seen = set()
        titles = set()
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            for frame in frames(ostrel_app()):
                before = frame.name
                nodes = nodes_named(frame, ("Checking Messages access…", "Finding your conversations…"))
                # A screen just replaced may linger in the tree a moment: only a showing one counts,
                # and only while the title held still around the walk.
                showing = [n for n in nodes if n.getState().contains(pyatspi.STATE_SHOWING)]
                if showing and frame.name == before:
                    seen.update(n.name for n in showing)
                    titles.add(before)
                if before == "Ostrel" and not nodes:
                    deadline = 0
            time.sleep(0.05)
        check("Finding your conversations…" in seen, f"loading texts on the large home ({sorted(seen)})")
        check(titles == {""}, f"no window title while loading ({titles})")
        check(ready_frame(300) is not None, "the large home reaches the ready page")
    finally:
        stop(app)


# ---- the main page: the sidebar's search, its rows and the sparse-history card
def find_node(node, test, depth=0, limit=14):
    if node is None or depth > limit:
        return None
    try:
        if test(node):
            return node
        for i in range(node.childCount):
            found = find_node(node.getChildAtIndex(i), test, depth + 1, limit)
            if found is not None:
                return found
    except Exception:  # a node that went away while walked
        return None
    return None


def list_rows(frame):
    conversations = find_node(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)
    if conversations is None:
        return []
    try:
        children = [conversations.getChildAtIndex(i) for i in range(conversations.childCount)]
    except Exception:  # the list was rebuilt while read
        return []
    return [child.name for child in children if child is not None]


def check_page_sidebar():
    env = make_home("page", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "page: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 10)[0]
        # The sparse-history card, when shown, is a row of its own without a label.
        rows = wait_until(lambda: [row for row in list_rows(frame) if row], 30)
        check(bool(rows) and all(", " in row for row in rows[:5]), f"page: rows read as their labels ({rows[:3]})")
        field = find_node(frame, lambda n: n.name == "Search names and messages")
        if not check(field is not None, "page: the search field is in the tree"):
            return
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True)
        field.queryComponent().grabFocus()
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", "--delay", "40", "dinner"], check=True)
        hits = wait_until(lambda: [r for r in list_rows(frame) if "dinner" in r.lower()], 20)
        check(bool(hits), f"page: typing a word lists its message hits with excerpts ({hits[:2]})")
        dismiss = find_node(frame, lambda n: n.name == "Dismiss" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if dismiss is not None:
            dismiss.queryAction().doAction(0)
            time.sleep(0.5)
            stop(app)
            app = start(env)
            frame = ready_frame()
            again = find_node(frame, lambda n: n.name == "Dismiss" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            check(again is None, "page: a dismissed sparse-history card stays gone after a relaunch")
    finally:
        stop(app)


def main():
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                             "--SetDockType", "true", "--transparent", "false"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    # OSTREL_WHOLE_ONLY=failed,loading runs those groups only; OSTREL_WHOLE_SMALL=1 leaves out
    # the large home.
    groups = {"desktop": check_desktop_file, "main": check_main_window_and_tray,
              "inspector": check_inspector_minimum, "failed": check_failed, "page": check_page_sidebar,
              "loading": check_loading_texts}
    only = [name for name in os.environ.get("OSTREL_WHOLE_ONLY", "").split(",") if name]
    if os.environ.get("OSTREL_WHOLE_SMALL") == "1":
        groups.pop("loading")
    try:
        for name, run in groups.items():
            if not only or name in only:
                run()
    finally:
        tray.terminate()
        tray.wait()
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

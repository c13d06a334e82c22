"""The whole application under a private X server and session bus, driven as a user drives
it: through the accessibility tree, key presses and the tray. Run by run-whole."""

import glob
import os
import shutil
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
    """The probe's first true value, or its last value once `timeout` seconds have passed. A
    check waiting for what must come gives it a minute or more, which only a hung application
    reaches on a busy machine; a shorter bound is for what may rightly never come."""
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
from gi.repository import Atspi, GLib  # noqa: E402

# A call into the application waits for its answer for up to a minute, not libatspi's 0.8 s:
# a busy machine's application answers late (an action's handler runs before its reply), and
# only a hung one should fail a check.
Atspi.set_timeout(60_000, 60_000)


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
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=runtime,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", LANG="en_US.UTF-8", TZ="UTC",
               ASAN_OPTIONS="detect_leaks=0", OSTREL_CONTACTS="")
    return env


def generated(messages, cache_name):
    """A sample database kept beside the run's folder for later runs. Runs side by side may
    each make it: each writes a file of its own, and the first one done is the one kept. A
    later one never takes its place: homes link to the path, and an application reading the
    file there would see its database replaced under it and load its list afresh."""
    path = os.path.join(os.path.dirname(WORK), "whole-cache", cache_name)
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        part = f"{path}.part-{os.getpid()}"
        subprocess.run([OSTREL_KIT, "sample-db", part, "--messages", str(messages)], check=True,
                       stdout=subprocess.DEVNULL)
        try:
            os.link(part, path)
        except FileExistsError:
            pass
        os.unlink(part)
    return path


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


def is_ready_title(name):
    """The main window's title past loading (which shows none): "Ostrel", or the open
    conversation's name and range; never the Settings, Help or Quick Copy windows."""
    return bool(name) and not name.startswith("Ostrel ")


def scoped_title(frame, timeout=60):
    """The main window's title once it names the open conversation and, after the dash, its
    scope: the ready page may come before the conversation's count and dates reach the title.
    What the title is at the timeout otherwise."""
    return wait_until(lambda: frame.name if " \u2014 " in (frame.name or "") else None, timeout, 0.25) or frame.name


def ready_frame(timeout=120):
    return wait_until(lambda: next((f for f in frames(ostrel_app()) if is_ready_title(f.name)), None), timeout, 0.25)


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


SHOTS = os.path.join(WORK, "shots")


# ---- light and dark: the desktop portal's colour scheme, faked by fake_portal.py on this bus
PORTAL_NO_PREFERENCE, PORTAL_DARK, PORTAL_LIGHT = 0, 1, 2


def _portal_call(interface, method, parameters, reply_type=None):
    from gi.repository import Gio  # noqa: E402  (beside GLib above)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", interface, method,
                         parameters, GLib.VariantType.new(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def portal_scheme():
    """The colour scheme the faked portal tells applications now."""
    reply = _portal_call("org.freedesktop.portal.Settings", "ReadOne",
                         GLib.Variant("(ss)", ("org.freedesktop.appearance", "color-scheme")), "(v)")
    return reply.unpack()[0]


def set_portal_scheme(scheme):
    """Changes the desktop's colour scheme as a user does in the desktop's settings: every
    application following the desktop hears SettingChanged."""
    _portal_call("org.ostrel.WholeCheck.Appearance", "Set", GLib.Variant("(u)", (scheme,)))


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


def settled_picture(wid, changed=lambda points: True, timeout=60):
    """The window's picture once `changed` holds for its background points and two looks a
    moment apart agree (the repaint has finished); None if that never happens."""
    last = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        picture = window_picture(wid)
        if picture is None:
            return None
        if changed(picture_background(picture)) and last is not None and last[2] == picture[2]:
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
        restored = settled_picture(wid, lambda points: not _darker(back, points) and not _darker(points, back))
        check(restored is not None, f"{name}: the window comes back to the scheme it was found in ({back[0]})")
    light, dark = backgrounds.get("light", ["?"]), backgrounds.get("dark", ["?"])
    check(len(backgrounds) == 2, f"{name}: the window's background is light, then dark ({light[0]} / {dark[0]})")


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
        windows = wait_until(lambda: main_windows(app.pid), 60)
        check(len(windows) == 1, f"one main window ({windows})")
        wid = windows[0]
        check(window_size(wid) == (1120, 740), f"main window 1120×740 (got {window_size(wid)})")
        check(minimum_size(wid) == (820, 520), f"minimum 820 by 520 (got {minimum_size(wid)})")
        # Below the transcript card, in the page's margin, once painted.
        wait_until(lambda: pixel(wid, 900, 733) == "1E1B18", 60, 0.2)
        check(pixel(wid, 900, 733) == "1E1B18", f"dark window background (got {pixel(wid, 900, 733)})")
        check(inet_sockets(app.pid) == [], f"no internet socket ({inet_sockets(app.pid)})")

        second = subprocess.run([OSTREL], env=env, capture_output=True, text=True, timeout=30)
        check(second.returncode == 0, f"a second ostrel exits 0 (got {second.returncode}: {second.stderr.strip()})")
        time.sleep(0.5)
        names = [f.name for f in frames(ostrel_app())]
        check(len(main_windows(app.pid)) == 1 and sum(map(is_ready_title, names)) == 1,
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


def shown_windows(pid=None):
    """The ids of the visible X windows, of one process when given."""
    args = ["xdotool", "search", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + [""]
    return set(subprocess.run(args, capture_output=True, text=True).stdout.split())


def open_popup(action, pid=None):
    """Does `action` (what opens a menu) and waits until a new window is up: keys reach a menu
    only once it is, however long a busy machine takes to show it. False if none came."""
    before = shown_windows(pid)
    action()
    if wait_until(lambda: shown_windows(pid) - before, 60, 0.1):
        return True
    print("      no menu window was seen", flush=True)
    return False


def check_tray(app):
    icon = wait_until(lambda: tray_icon(app.pid), 60)
    if not check(icon is not None, "the tray icon is embedded in the tray"):
        return
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # A left click opens the same menu as a right click.
    open_popup(lambda: subprocess.run(["xdotool", "mousemove", "--window", icon, "4", "4", "click", "1"], check=True),
               app.pid)
    subprocess.run(["xdotool", "key", "Down"], check=True)
    wait_until(lambda: (pump(), focused)[1], 60)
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
    expected = ["Quick Copy…|Meta+Alt+L", "Open Ostrel|", "—", "Settings…|", "Quit Ostrel|Ctrl+Q"]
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


def press_action(node, names=("Press", "press", "click", "Toggle", "toggle", "activate")):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            action.doAction(i)
            return True
    return False


def tray_choose(pid, row_name):
    """Opens the tray menu and moves down to `row_name`, then Return; True once it had focus."""
    icon = wait_until(lambda: tray_icon(pid), 60)
    if icon is None:
        return False
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    try:
        open_popup(lambda: subprocess.run(["xdotool", "mousemove", "--window", icon, "4", "4", "click", "1"],
                                          check=True), pid)
        for _ in range(8):
            # Each Down is followed until its row has taken the focus, so that the row looked at
            # is the one this Down reached and the next Down does not overshoot.
            seen = len(focused)
            subprocess.run(["xdotool", "key", "Down"], check=True)
            wait_until(lambda: (pump(), len(focused) > seen)[1], 60)
            if focused and focused[-1].name == row_name:
                break
    finally:
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    if not focused or focused[-1].name != row_name:
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        return False
    subprocess.run(["xdotool", "key", "Return"], check=True)
    return True


def new_window(pid, known, timeout=60):
    """A visible window of `pid` at least 300 wide that is not among `known`, or None."""
    def probe():
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                                capture_output=True, text=True)
        return [w for w in result.stdout.split() if w not in known and (window_size(w) or (0, 0))[0] >= 300]
    found = wait_until(probe, timeout, 0.3)
    return found[0] if found else None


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


def check_settings():
    """Settings: switch to Sensitive Data, flip "Street addresses", quit and relaunch."""
    env = make_home("settings", database=generated(3000, "home-3000.db"))
    conf = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    app = start(env)
    try:
        if not check(ready_frame() is not None, "settings: the ready page"):
            return
        frame = open_settings_from_tray(app.pid)
        if not check(frame is not None, "settings: the tray opens \"Ostrel Settings\""):
            return
        check(selected_tab(frame) == "General", f"settings: opens on General ({selected_tab(frame)})")
        tab = find_node(frame, pyatspi.ROLE_PAGE_TAB, "Sensitive Data")
        if not check(tab is not None and press_action(tab), "settings: the Sensitive Data tab can be pressed"):
            return
        wait_until(lambda: selected_tab(frame) == "Sensitive Data", 60)
        street = wait_until(lambda: find_node(frame, pyatspi.ROLE_CHECK_BOX, "Street addresses"), 60)
        if not check(street is not None, "settings: a check box \"Street addresses\""):
            return
        check(not street.getState().contains(pyatspi.STATE_CHECKED), "settings: street addresses start off")
        press_action(street)
        wait_until(lambda: street.getState().contains(pyatspi.STATE_CHECKED), 60)
        check(street.getState().contains(pyatspi.STATE_CHECKED), "settings: street addresses on after a press")
        # The file is written a moment after the change, off the GUI thread.
        stored = wait_until(lambda: (lambda text: text if "sensitive.scrubber.postalAddress=true" in text
                                     and "prefs.selectedTab=sensitiveData" in text else None)(
                                         open(conf, encoding="utf-8").read()), 60) or open(conf, encoding="utf-8").read()
        check("sensitive.scrubber.postalAddress=true" in stored, "settings: the removal is stored in Ostrel.conf")
        check("prefs.selectedTab=sensitiveData" in stored, "settings: the tab is stored in Ostrel.conf")
    finally:
        stop(app)
    app = start(env)
    try:
        if not check(ready_frame() is not None, "settings: the ready page after a relaunch"):
            return
        frame = open_settings_from_tray(app.pid)
        if not check(frame is not None, "settings: opens again after a relaunch"):
            return
        check(selected_tab(frame) == "Sensitive Data", f"settings: reopens on Sensitive Data ({selected_tab(frame)})")
        street = find_node(frame, pyatspi.ROLE_CHECK_BOX, "Street addresses")
        check(street is not None and street.getState().contains(pyatspi.STATE_CHECKED),
              "settings: street addresses still on after a relaunch")
    finally:
        stop(app)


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
                if is_ready_title(before) and not nodes:
                    deadline = 0
            time.sleep(0.05)
        check("Finding your conversations…" in seen, f"loading texts on the large home ({sorted(seen)})")
        check(titles == {""}, f"no window title while loading ({titles})")
        check(ready_frame(300) is not None, "the large home reaches the ready page")
    finally:
        stop(app)


# ---- the menu bar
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


def visible_named(pid, name):
    """Visible windows of the process with that title, larger than a menu or the tray icon."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{name}$"],
                            capture_output=True, text=True)
    return [wid for wid in result.stdout.split() if (window_size(wid) or (0, 0))[0] >= 400]


def check_menus_without_database():
    env = make_home("menus-nodb")
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60, 0.25)
        items = wait_until(lambda: frame and "Export…" in menu_items(frame) and menu_items(frame), 60, 0.5) or {}
        disabled = [name for name in ("Export…", "Export As", "Export All Conversations…", "Quick Copy…",
                                      "Show Inspector", "Refresh", "Copy for ChatGPT", "Find…")
                    if items.get(name, ("", True))[1]]
        check(bool(items) and not disabled, f"without a database the outputs, Refresh and Find are disabled ({disabled})")
        check(items.get("Ostrel Help") == ("Ctrl+?", True), f"Ostrel Help is Ctrl+? ({items.get('Ostrel Help')})")
    finally:
        stop(app)


def check_menus_ready():
    env = make_home("menus", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "the menus' home reaches the ready page"):
            return
        items = wait_until(lambda: menu_items(frame).get("Export…", ("", False))[1] and menu_items(frame), 60, 0.5) or {}
        expected = {"Settings…": "Ctrl+,", "Quit Ostrel": "Ctrl+Q", "Close": "Ctrl+W", "Export…": "Ctrl+S",
                    "Export All Conversations…": "Ctrl+Shift+E", "Quick Copy…": "Meta+Alt+L", "Find…": "Ctrl+F",
                    "Search Conversations": "Ctrl+Alt+F", "Reading View": "Ctrl+1", "Raw Text": "Ctrl+2",
                    "Show Inspector": "Ctrl+Alt+I", "Trim to Fit": "Ctrl+Alt+Shift+T", "Write a Prompt…": "Ctrl+Alt+P",
                    "Redact Selection": "Ctrl+Backspace", "Refresh": "Ctrl+R", "Ostrel Ctrl+0": "Ctrl+0"}
        wrong = {name: items.get(name) for name, keys in expected.items() if items.get(name, ("",))[0] != keys}
        check(not wrong, f"menu key bindings ({wrong})")
        enabled = [name for name in ("Export…", "Export All Conversations…", "Refresh", "Show Inspector")
                   if not items.get(name, ("", False))[1]]
        check(not enabled, f"ready: the outputs and Refresh are enabled ({enabled})")
        check(items.get("Quick Copy…", ("", False))[1], "Quick Copy… is enabled once the main window has shown")

        wid = main_windows(app.pid)[0]
        press_keys(wid, "ctrl+2")
        check(wait_until(lambda: conf_value(env, "page.transcriptMode") == "raw", 60), "Ctrl+2 stores raw")
        press_keys(wid, "ctrl+1")
        check(wait_until(lambda: conf_value(env, "page.transcriptMode") == "reading", 60), "Ctrl+1 stores reading")
        press_keys(wid, "ctrl+alt+i")
        check(wait_until(lambda: conf_value(env, "page.showInspector") == "true", 60), "Ctrl+Alt+I shows the inspector")
        check(wait_until(lambda: minimum_size(wid) == (1080, 520), 60), f"and widens the minimum ({minimum_size(wid)})")
        press_keys(wid, "ctrl+alt+i")

        copy_item = next((name for name in menu_items(frame) if name.startswith("Copy for ")), None)
        if copy_item:
            subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=False)
            press_keys(wid, "ctrl+shift+c")
            targets = wait_until(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"],
                                                        capture_output=True, text=True).stdout, 60)
            check("org.nspasteboard.TransientType" in (targets or ""),
                  f"Ctrl+Shift+C copies with the transient marker ({(targets or '').split()})")

        press_keys(wid, "F1")
        helps = wait_until(lambda: visible_named(app.pid, "Ostrel Help"), 60)
        check(bool(helps), "F1 opens Ostrel Help")
        # The Help window takes the keyboard as it comes up; the main window takes it back.
        time.sleep(1)
        press_keys(wid, "ctrl+w")
        check(wait_until(lambda: not main_windows(app.pid), 60), "Ctrl+W closes the main window")
        # Qt may have made the Help window's X window anew by now: look it up again.
        helps = visible_named(app.pid, "Ostrel Help")
        if helps:
            press_keys(helps[0], "ctrl+0")
            check(bool(wait_until(lambda: main_windows(app.pid), 60)), "Ctrl+0 in the Help window opens the main window")
    finally:
        stop(app)


def check_menus():
    check_menus_without_database()
    check_menus_ready()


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


def hero_button(frame):
    """The page's main button on screen ("Copy for …" or "Save for Upload"), or None."""
    return find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                         and (n.name.startswith("Copy for ") or n.name == "Save for Upload"), limit=20)


def showing_node(frame, name, timeout=60):
    def probe():
        return next((n for n in nodes_named(frame, (name,), limit=18) if n.getState().contains(pyatspi.STATE_SHOWING)),
                    None)
    return wait_until(probe, timeout, 0.25)


def press_named(frame, name):
    node = showing_node(frame, name)
    if not check(node is not None, f"\"{name}\" is on screen"):
        return False
    node.queryAction().doAction(0)
    pump()
    return True


def check_first_run():
    """A first run on a home without chat.db: welcome, ask, terms, the guidance, and the list once
    a copy of the history lands in ~/Library/Messages."""
    env = make_home("first-run", first_run=True)
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(frame is not None, "the first run opens a window"):
            return
        wid = (wait_until(lambda: main_windows(app.pid), 60) or [None])[0]
        shoot = (lambda name: keep_shots(wid, name)) if wid else (lambda name: None)
        showing_node(frame, "Get Started")
        shoot("flow1-welcome")
        press_named(frame, "Get Started")
        press_named(frame, "Read the tone, Who leads, and the mood")
        shoot("flow1-ask")
        press_named(frame, "Continue")
        agree = showing_node(frame, "Agree and Continue")
        if not check(agree is not None, "the terms step shows \"Agree and Continue\""):
            return
        shoot("flow1-terms")
        check(not agree.getState().contains(pyatspi.STATE_SENSITIVE), "\"Agree and Continue\" waits for both boxes")
        press_named(frame, "I have read and agree to the Terms of Use, Privacy Policy, and Acceptable Use Policy.")
        check(not agree.getState().contains(pyatspi.STATE_SENSITIVE), "one box is not enough")
        press_named(frame, "I understand Ostrel depends on macOS access to Messages, which an Apple update could change or break.")
        check(wait_until(lambda: agree.getState().contains(pyatspi.STATE_SENSITIVE), 60), "both boxes enable it")
        agree.queryAction().doAction(0)
        guidance = showing_node(frame, "No Messages database on this computer yet", 60)
        check(guidance is not None, "no chat.db: the guidance screen follows the terms")
        shoot("flow1-guidance")
        messages = os.path.join(env["HOME"], "Library", "Messages")
        shutil.copy(generated(3000, "home-3000.db"), os.path.join(messages, "chat.db.part"))
        os.rename(os.path.join(messages, "chat.db.part"), os.path.join(messages, "chat.db"))
        copied = time.monotonic()
        waiting = ("No Messages database on this computer yet", "Checking Messages access…", "Finding your conversations…")

        def listed():
            shown = [n for n in nodes_named(frame, waiting, limit=18) if n.getState().contains(pyatspi.STATE_SHOWING)]
            return is_ready_title(frame.name) and not shown
        ready = wait_until(lambda: listed() and (time.sleep(0.5) or listed()), 60, 0.5)
        waited = time.monotonic() - copied
        check(bool(ready), f"the list follows the copy by itself ({waited:.1f} s)")
        shoot("flow1-list")
        with open(os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf"), encoding="utf-8") as conf:
            written = conf.read()
        for key in ("onboarding.welcomeCompleted=true", "legal.acceptedVersion=2026-06-16", "legal.acceptedAt=",
                    "onboarding.intentPromptID=tone", "tour.newCustomer=true"):
            check(key in written, f"settings hold {key}")
    finally:
        stop(app)


def children_of(pid):
    found = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/children", encoding="utf-8") as listed:
                found += listed.read().split()
        except OSError:
            pass
    return found


def help_frame(timeout=60):
    """The Help window among the application's top-level windows (a window, not a frame)."""
    def probe():
        app = ostrel_app()
        if app is None:
            return None
        children = [app.getChildAtIndex(i) for i in range(app.childCount)]
        return next((child for child in children if child is not None and child.name == "Ostrel Help"), None)
    return wait_until(probe, timeout, 0.25)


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


def access_page(prefix):
    """The window once it shows the access page (checked, the check named after `prefix`), or None."""
    frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
    if not check(frame is not None and showing_node(frame, "Allow access to chat.db", 60) is not None,
                 prefix + "an unreadable chat.db shows the access page"):
        return None
    return frame


def check_access_page():
    """chat.db of another user, mode 0600, and Ostrel without the power to override file permissions
    (setpriv; the checks run as root): the access page, Relaunch bringing the same process back
    without a shell, and the list once chat.db is made Ostrel's."""
    chat_db, app = start_without_access("no-access")
    try:
        frame = access_page("")
        if frame is None:
            return
        check(showing_node(frame, "Waiting for access. This page moves on by itself.", 60) is not None,
              "the access page waits for access")
        press_named(frame, "Relaunch")
        time.sleep(1)
        back = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(app.poll() is None and back is not None, "Relaunch brings Ostrel back in the same process"):
            if app.poll() is not None:
                print(app.stderr.read().decode(errors="replace")[:6000], flush=True)
            return
        shells = [c for c in children_of(app.pid) if os.path.basename(os.readlink(f"/proc/{c}/exe")) in ("sh", "dash", "bash")]
        check(not shells, f"no shell child after Relaunch ({shells})")
        if back is None:
            return
        check(showing_node(back, "Allow access to chat.db", 60) is not None, "the access page shows again")
        os.chown(chat_db, os.getuid(), os.getgid())
        waiting = ("Allow access to chat.db", "You’re in", "Checking Messages access…", "Finding your conversations…")

        def listed():
            shown = [n for n in nodes_named(back, waiting, limit=18) if n.getState().contains(pyatspi.STATE_SHOWING)]
            return is_ready_title(back.name) and not shown
        check(bool(wait_until(lambda: listed() and (time.sleep(0.5) or listed()), 60, 0.5)),
              "the list follows once chat.db can be read")
    finally:
        stop(app)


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


def focused_node(frame):
    """The node with the keyboard (a list's current row also reads as focused: the list is it)."""
    return find_matching(frame, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED)
                         and n.getRole() != pyatspi.ROLE_LIST_ITEM, limit=40)


def focused_when(frame, test, timeout=60):
    """The focused node once `test` holds for it, else None after `timeout` seconds."""
    def probe():
        node = focused_node(frame)
        try:
            return node if node is not None and test(node) else None
        except Exception:  # gone while read
            return None
    return wait_until(probe, timeout, 0.2)


def node_said(node):
    """A node as a check's message names it: its role and its name."""
    try:
        return f"{node.getRoleName()} \u201c{node.name}\u201d" if node is not None else "nothing"
    except Exception:  # gone while read
        return "a node that went"


def focus_said(frame):
    """The focused node as a check's message names it."""
    return node_said(focused_node(frame))


def is_inside(node, holder):
    """Whether `node` is `holder` or lies under it."""
    while node is not None:
        if node == holder:
            return True
        node = node.parent
    return False


def help_menu(frame):
    """The menu bar's Help item and the Help menu under it, each None when it is not there."""
    bar_item = find_matching(frame, lambda n: n.name == "Help" and n.parent is not None
                             and n.parent.getRole() == pyatspi.ROLE_MENU_BAR)
    return bar_item, bar_item.getChildAtIndex(0) if bar_item is not None and bar_item.childCount else None


def settings_by_keys(pid):
    """Ctrl+, in the main window: Ostrel Settings' frame once it shows, else None after a minute."""
    press_keys(wait_until(lambda: main_windows(pid), 60)[0], "ctrl+comma")
    return wait_until(settings_window, 60, 0.25)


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


def check_page_sidebar():
    env = make_home("page", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "page: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        # The sparse-history card, when shown, is a panel named by its title beside the list; every
        # row of the list is a conversation.
        rows = wait_until(lambda: [row for row in list_rows(frame) if row], 60)
        card = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PANEL
                             and (n.name or "").startswith("Only seeing"))
        check(bool(rows) and all(", " in row for row in rows), f"page: rows read as their labels ({rows[:3]})")
        field = find_matching(frame, lambda n: n.name == "Search names and messages")
        if not check(field is not None, "page: the search field is in the tree"):
            return
        typed = type_into(wid, field, "dinner", delay=40)
        check(typed == "dinner", f"page: the search field reads the typed word ({typed!r})")
        hits = wait_until(lambda: [r for r in list_rows(frame) if "dinner" in r.lower()], 60)
        check(bool(hits), f"page: typing a word lists its message hits with excerpts ({hits[:2]})")
        dismiss = find_matching(frame, lambda n: n.name == "Dismiss" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if card is not None:
            check(dismiss is not None, f"page: the sparse-history card ({card.name}) can be dismissed from the tree")
        if dismiss is not None:
            dismiss.queryAction().doAction(0)
            time.sleep(0.5)
            stop(app)
            app = start(env)
            frame = ready_frame()
            again = find_matching(frame, lambda n: n.name == "Dismiss" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            check(again is None, "page: a dismissed sparse-history card stays gone after a relaunch")
    finally:
        stop(app)


GROUPS_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "groups")


def load_group_file(path, module_name):
    """A file of groups/ as a module that sees this file's helpers as its own globals."""
    import importlib.util
    spec = importlib.util.spec_from_file_location(module_name, path)
    module = importlib.util.module_from_spec(spec)
    module.__dict__.update({k: v for k, v in globals().items() if not k.startswith("__")})
    spec.loader.exec_module(module)
    return module


def group_file(name):
    """Another feature's file of groups/ (NAME.py), for the functions it defines."""
    return load_group_file(os.path.join(GROUPS_FOLDER, name + ".py"), "group_" + name)


def feature_groups():
    """The groups of each feature's own file in groups/: a file sees this file's helpers as its
    own globals and names its groups in GROUPS (name → function), run after the ones above."""
    found = {}
    for path in sorted(glob.glob(os.path.join(GROUPS_FOLDER, "*.py"))):
        found.update(load_group_file(path, os.path.basename(path)[:-3]).GROUPS)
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


# Seconds the longest groups take on two cores (the two that first need the large home also
# make it); runs that share the groups take these first. A group not named here comes after
# them, in its file's order.
LONG_GROUPS = {"loading": 135, "sidebar-reader": 180, "mainroad-copy": 81, "find": 77, "badinput": 70,
               "killexportall": 53, "journey-keys-fit": 52, "journey-export": 52, "focus-saved": 50,
               "srsheets-export": 46, "landing": 45, "lifecycle": 44, "killsettings": 40, "setup": 39,
               "restart-flow9": 38}


def main():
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
    groups = {"desktop": check_desktop_file, "main": check_main_window_and_tray,
              "inspector": check_inspector_minimum, "failed": check_failed, "page": check_page_sidebar,
              "menus": check_menus,
              "settings": check_settings, "setup": check_first_run, "access": check_access_page,
              "loading": check_loading_texts}
    groups.update(feature_groups())
    only = [name for name in os.environ.get("OSTREL_WHOLE_ONLY", "").split(",") if name]
    if os.environ.get("OSTREL_WHOLE_SMALL") == "1":
        groups.pop("loading")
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
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed:", flush=True)
        for what in FAILURES:
            print(f"FAIL  {what}", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Ostrel at home in a Wayland session (GNOME's default): the real `ostrel` on Qt's Wayland
platform under weston, on a private session bus, driven through AT-SPI alone (no X11 tool reaches
a Wayland client). Run by run-wayland with the application's paths and the run's folder.

First without the desktop's shortcuts portal (GNOME 43): the main window shows a conversation and
Orca hears its list; `ostrel quick-copy`, which the desktop's own keyboard settings bind instead
of the hot key, shows Quick Copy with the keyboard and hides it again; Settings names that
command, and its button and the page's Copy put their text on the clipboard, as wl-paste reads
it. Then with the portal (KDE Plasma, newer GNOME): `ostrel quick-copy` starts Ostrel in the
background, Meta+Alt+L is bound there, the portal's press toggles the panel, and Settings says
the shortcut works."""

import os
import re
import subprocess
import sys

import steps
from steps import (OSTREL, WORK, check, find_matching, frames, generated, hero_button, is_focused, is_showing,
                   list_row, make_home, ostrel_app, press_action, pump, ready_frame, scoped_title, start, stop,
                   wait_until)
import speech

import pyatspi  # noqa: E402  (steps has asked for the accessibility bus)

HERE = os.path.dirname(os.path.abspath(__file__))
PANEL = "Ostrel Quick Copy"
COMMAND = "ostrel quick-copy"


def wayland_home(name):
    env = make_home(name, database=generated(3000, "home-3000.db"))
    env["QT_QPA_PLATFORM"] = "wayland"
    env.pop("DISPLAY", None)
    return env


def start_portal(name, shortcuts):
    ready = os.path.join(WORK, name + "-portal-ready")
    portal = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "fake_portal.py"), ready,
                               *(["--shortcuts"] if shortcuts else [])])
    if not check(wait_until(lambda: os.path.exists(ready), 60), f"{name}: the faked desktop portal owns its name"):
        portal.terminate()
        return None
    return portal


def end(process):
    if process is not None and process.poll() is None:
        process.terminate()
        process.wait()


def portal_call(method, signature=None, *values):
    command = ["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
               "/org/freedesktop/portal/desktop", "--method", f"org.ostrel.WholeCheck.Shortcuts.{method}", *values]
    return subprocess.run(command, capture_output=True, text=True, timeout=60).stdout


def clipboard():
    """The session's clipboard as wl-paste reads it; None when it holds no text."""
    try:
        read = subprocess.run(["wl-paste", "--no-newline", "--type", "text/plain;charset=utf-8"], capture_output=True,
                              timeout=30)
    except subprocess.TimeoutExpired:
        return None
    return read.stdout.decode("utf-8", errors="replace") if read.returncode == 0 else None


def press_keys(keys):
    """Keys pressed on the seat, through weston's window on its X server: real input, so that the
    window with the keyboard gets the fresh serial a clipboard write needs (AT-SPI's actions
    bring none, and the compositor keeps a newer selection over a write with an older serial)."""
    x = dict(os.environ, DISPLAY=os.environ["OSTREL_X_DISPLAY"])
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=x, capture_output=True, text=True, timeout=30).stdout
    windows = re.findall(r'(0x[0-9a-f]+) "Weston Compositor', tree)
    if not windows:
        return False
    subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], env=x, check=False, timeout=30)
    return subprocess.run(["xdotool", "key", keys], env=x, check=False, timeout=30).returncode == 0


def quick_copy(env):
    """`ostrel quick-copy` as the desktop's key runs it: its exit status and what it wrote."""
    ran = subprocess.run([OSTREL, "quick-copy"], env=env, capture_output=True, timeout=120)
    return ran.returncode, (ran.stdout + ran.stderr).decode("utf-8", errors="replace").strip()


def panel():
    """The Quick Copy panel while it is on screen, else None."""
    found = find_matching(ostrel_app(), lambda n: n.name == PANEL, limit=1)
    return found if found is not None and is_showing(found) else None


def panel_has_keyboard():
    shown = panel()
    return shown is not None and find_matching(shown, is_focused, limit=24) is not None


def main_frame():
    return next((f for f in frames(ostrel_app()) if steps.is_ready_title(f.name)), None)


def menu_item(frame, name):
    return find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == name, limit=10)


def key_binding(item):
    """The keys a screen reader hears for a menu item ("" for none)."""
    try:
        return item.queryAction().getKeyBinding(0)
    except NotImplementedError:
        return ""


def settings_window(timeout=60):
    return wait_until(steps.settings_window, timeout, 0.25)


def open_settings(frame, prefix):
    item = menu_item(frame, "Settings\u2026")
    if not check(item is not None, f"{prefix}: the menus offer Settings\u2026"):
        return None
    press_action(item, ("Press", "press", "Trigger", "trigger", "click", "activate"))
    pump()
    return settings_window()


def shortcut_detail(window):
    """The Shortcut row's detail line: the text under Settings that speaks of the hot key."""
    found = find_matching(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL and "Quick Copy" in (n.name or "")
                          and (n.name or "").endswith(".") and is_showing(n), limit=30)
    return found.name if found is not None else ""


def without_portal():
    prefix = "wayland"
    portal = start_portal(prefix, shortcuts=False)
    if portal is None:
        return
    env = wayland_home(prefix)
    orca = None
    app = None
    try:
        try:
            orca = speech.start_orca(dict(env, DISPLAY=os.environ["OSTREL_X_DISPLAY"]))
        except (speech.OrcaMissing, RuntimeError) as error:
            check(False, f"{prefix}: Orca runs in the session ({error})")
        app = start(env)
        frame = ready_frame()
        if not check(frame is not None, f"{prefix}: the main window shows on Qt's Wayland platform"):
            return
        title = scoped_title(frame)
        check(" \u2014 " in title, f"{prefix}: it shows a conversation ({title!r})")
        shown = wait_until(lambda: len(steps.transcript_text(frame)) > 100, 60, 0.25)
        check(shown, f"{prefix}: its transcript is on the page")

        # The page's own Copy, read back by another Wayland client. (A text of another client's on
        # the clipboard first would keep the focus off the window, and its serial newer.)
        check(not (clipboard() or "").startswith("# Messages"), f"{prefix}: no transcript is on the clipboard yet")
        button = hero_button(frame)
        if check(button is not None, f"{prefix}: the page's Copy button is on screen"):
            # A key of no effect first, for the seat's serial.
            press_keys("shift")
            press_action(button)
            copied = wait_until(lambda: (lambda text: text if (text or "").startswith("# Messages") else None)(clipboard()),
                                60, 0.25)
            check(bool(copied) and len(copied) > 100 and copied.startswith("# Messages transcript with "),
                  f"{prefix}: Copy puts the transcript on the clipboard ({len(copied or '')} characters)")

        # Orca hears the conversation list as the keyboard reaches it and moves down it.
        first = wait_until(lambda: list_row(frame, 0), 60, 0.25)
        second = wait_until(lambda: list_row(frame, 1), 60, 0.25)
        if check(first is not None and second is not None, f"{prefix}: the list has its rows") and orca is not None:
            # From the page's button to the list, so that the list's taking the keyboard is a
            # change however the window started.
            if button is not None:
                button.queryComponent().grabFocus()
                wait_until(lambda: is_focused(button), 30, 0.1)
                orca.wait_caught_up()
            since = orca.mark()
            conversations = first.parent
            conversations.queryComponent().grabFocus()
            heard = orca.wait_spoken(r"^Conversations\.", since)
            check(heard is not None, f"{prefix}: Orca hears the list as it takes the keyboard "
                                     f"({orca.spoken_since(since)[-3:]})")
            orca.wait_caught_up()
            since = orca.mark()
            press_keys("Down")
            name = second.name.split(", ")[0]
            heard = orca.wait_spoken(re.escape(name), since)
            check(heard is not None, f"{prefix}: Orca hears the row Down reaches, {name!r} "
                                     f"({orca.spoken_since(since)[-3:]})")

        # The command the desktop's keyboard settings bind: the panel with the keyboard, then away.
        status, said = quick_copy(env)
        check(status == 0, f"{prefix}: ostrel quick-copy answers 0 ({status}: {said!r})")
        check(wait_until(panel, 60, 0.1) is not None, f"{prefix}: ostrel quick-copy shows Quick Copy")
        check(wait_until(panel_has_keyboard, 60, 0.1), f"{prefix}: Quick Copy has the keyboard")
        # The panel's trigger gate drops a second trigger within 0.3 s of the first.
        wait_until(lambda: False, 0.5)
        status, said = quick_copy(env)
        check(status == 0 and wait_until(lambda: panel() is None, 60, 0.1),
              f"{prefix}: ostrel quick-copy again hides it ({status}: {said!r})")

        # No key reaches Quick Copy from any app here: File ▸ Quick Copy… offers none.
        item = menu_item(frame, "Quick Copy\u2026")
        if check(item is not None, f"{prefix}: the menus offer Quick Copy\u2026"):
            check(key_binding(item) == "", f"{prefix}: Quick Copy\u2026 offers no key ({key_binding(item)!r})")

        window = open_settings(frame, prefix)
        if check(window is not None, f"{prefix}: Settings opens"):
            detail = wait_until(lambda: shortcut_detail(window), 30, 0.25)
            check(COMMAND in detail and detail.startswith("Global shortcuts are not available in this session."),
                  f"{prefix}: Settings names the command to bind ({detail!r})")
            copy = find_matching(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Copy Command"
                                 and is_showing(n), limit=30)
            if check(copy is not None, f"{prefix}: Settings offers Copy Command"):
                # A key of no effect first, for the seat's serial.
                press_keys("shift")
                press_action(copy)
                check(wait_until(lambda: clipboard() == COMMAND, 60, 0.25),
                      f"{prefix}: Copy Command puts {COMMAND!r} on the clipboard ({clipboard()!r})")
    finally:
        if app is not None:
            stop(app)
        if orca is not None:
            orca.stop()
        end(portal)


def with_portal():
    prefix = "wayland portal"
    portal = start_portal("wayland-portal", shortcuts=True)
    if portal is None:
        return
    env = wayland_home("wayland-portal")
    try:
        # No instance runs: the command starts one in the background, which shows the panel.
        status, said = quick_copy(env)
        check(status == 0, f"{prefix}: ostrel quick-copy with no Ostrel running answers 0 ({status}: {said!r})")
        check(wait_until(panel, 120, 0.1) is not None, f"{prefix}: a background Ostrel shows Quick Copy")
        bound = wait_until(lambda: "LOGO+ALT+l" in portal_call("Bound"), 60, 0.25)
        check(bound, f"{prefix}: Meta+Alt+L is bound through the portal ({portal_call('Bound').strip()})")
        wait_until(lambda: False, 0.5)
        portal_call("Press", None, "quick-copy")
        check(wait_until(lambda: panel() is None, 60, 0.1), f"{prefix}: the portal's press hides the panel")
        wait_until(lambda: False, 0.5)
        portal_call("Press", None, "quick-copy")
        check(wait_until(panel, 60, 0.1) is not None, f"{prefix}: and shows it again")

        # A plain start hands over to the instance: its main window, and Settings.
        subprocess.run([OSTREL], env=env, capture_output=True, timeout=120)
        frame = wait_until(main_frame, 120, 0.25)
        if check(frame is not None, f"{prefix}: the main window comes up"):
            # The bound key works from any app: File ▸ Quick Copy… names it, as the desktop does.
            item = menu_item(frame, "Quick Copy\u2026")
            keys = key_binding(item) if item is not None else None
            check(keys == "Super+Alt+L", f"{prefix}: Quick Copy\u2026 names its key Super+Alt+L ({keys!r})")
            window = open_settings(frame, prefix)
            if check(window is not None, f"{prefix}: Settings opens"):
                detail = wait_until(lambda: shortcut_detail(window), 30, 0.25)
                check(detail == "Opens Quick Copy from any app.", f"{prefix}: Settings says the shortcut works ({detail!r})")
    finally:
        stop_instances(env)
        end(portal)


def stop_instances(env):
    """Ends the Ostrel of `env`'s home (the background one this group started), by its pid."""
    home = env["HOME"]
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                variables = environ.read().split(b"\0")
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
        except OSError:
            continue
        if name == "ostrel" and f"HOME={home}".encode() in variables:
            os.kill(int(pid), 15)
            wait_until(lambda: not os.path.exists(f"/proc/{pid}"), 20, 0.1)


def main():
    check(steps.bus_starts() == ["org.a11y.Bus"], f"the run's bus starts only the accessibility bus ({steps.bus_starts()})")
    without_portal()
    with_portal()
    return steps.report_failures()


if __name__ == "__main__":
    sys.exit(main())

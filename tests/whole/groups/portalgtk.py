"""The desktop's own file chooser, as GNOME gives it: the real xdg-desktop-portal with its GTK
panels, on a session bus of the group's own beside the run's faked portal. Export ▸ Text file
opens GNOME's save panel with the proposed name in the proposed folder; Cancel there writes
nothing, and a name typed there and Save writes the file in that folder. The panel is read and
pressed through the accessibility tree: GTK's windows are on the run's accessibility bus too."""

from steps import *  # noqa: F401,F403  (the shared steps)

PANELS = "xdg-desktop-portal-gtk"
A11Y_STAND_IN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "a11y_bus.py")
# The desktop's portal and its GTK panels, started by hand in a session of the group's own
# (test-session) beside the run's accessibility bus named there (a11y_bus.py), and ended when
# the check lets go of the script's input. Portal 1.16 takes the panels of the backend whose
# UseIn names the desktop (gtk.portal: gnome). The panels keep their settings in memory.
_PORTAL = r'''
export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=memory
/usr/bin/python3 "$1" "$2" >/dev/null &
a11y=$!
gdbus wait --session --timeout 120 org.a11y.Bus || exit 1
/usr/libexec/xdg-desktop-portal-gtk --replace &
panels=$!
gdbus wait --session --timeout 120 org.freedesktop.impl.portal.desktop.gtk || exit 1
/usr/libexec/xdg-desktop-portal --replace &
portal=$!
gdbus wait --session --timeout 120 org.freedesktop.portal.Desktop || exit 1
echo "$DBUS_SESSION_BUS_ADDRESS"
cat >/dev/null
kill "$portal" "$panels" "$a11y"
wait
'''


def _a11y_address():
    return subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress"], check=True, capture_output=True, text=True).stdout.strip()


def _save_panel():
    """GNOME's file chooser on screen, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            owner = desktop.getChildAtIndex(i)
            if owner is None or owner.name != PANELS:
                continue
            for j in range(owner.childCount):
                window = owner.getChildAtIndex(j)
                if window is not None and window.getRole() == pyatspi.ROLE_FILE_CHOOSER and is_showing(window):
                    return window
        except Exception:  # an application or window that went while read
            continue
    return None


def _panel_wid(panel):
    """The panel's X window: the visible one of the panels' process as wide as a file chooser."""
    pid = panel.get_process_id()
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                           capture_output=True, text=True).stdout.split()
    return next((wid for wid in found if (window_size(wid) or (0, 0))[0] >= 300), None)


def _name_field(panel):
    """The panel's Name field: the text beside the label "Name:"."""
    label = find_matching(panel, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == "Name:", limit=20)
    holder = label.parent if label is not None else None
    return find_matching(holder, lambda n: n.getRole() == pyatspi.ROLE_TEXT, limit=2) if holder is not None else None


def _shown_folder(panel):
    """The folder the panel shows, as its path bar spells it: the pressed folder's button and
    those of the folders above it, to the file system's root ("/" for it)."""
    pressed = find_matching(panel, lambda n: n.getRole() == pyatspi.ROLE_TOGGLE_BUTTON
                            and n.getState().contains(pyatspi.STATE_CHECKED)
                            and n.parent is not None and n.parent.parent is not None
                            and n.parent.parent.name == "PathBar Layer", limit=30)
    if pressed is None:
        return None
    bar = pressed.parent
    buttons = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
    names = [b.name for b in buttons[pressed.getIndexInParent():] if b.getRole() == pyatspi.ROLE_TOGGLE_BUTTON]
    if not names or names[-1] != "File System Root":
        return None
    return "/" + "/".join(reversed(names[:-1]))


def _dialogs_of(pid, known):
    """The titles of the visible windows of the process `pid` (that process's alone: the panel
    is another's) at least 300 wide that are not among `known`."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", ""],
                           capture_output=True, text=True).stdout.split()
    return [subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout.strip()
            for wid in found if wid not in known and (window_size(wid) or (0, 0))[0] >= 300]


def _button(panel, name):
    return find_matching(panel, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name
                         and is_showing(n), limit=20)


def _export_to_panel(frame, app, prefix):
    """Export ▸ Text file, past the warning when it comes: GNOME's panel once it shows, or None
    (checked)."""
    if not export_by_keys(frame, app, "Text file", prefix):
        return None

    def probe():
        go_ahead = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                                 and (" anyway (" in (n.name or "") or n.name == "Export Anyway"), limit=22)
        if go_ahead is not None:
            go_ahead.queryAction().doAction(0)
            pump()
            return None
        return _save_panel()
    panel = wait_until(probe, 120, 0.3)
    check(panel is not None, f"{prefix}: GNOME's save panel opens")
    return panel


def check_portal_gtk():
    prefix = "portal-gtk"
    env = make_home(prefix, database=generated(3000, "home-3000.db"))
    # The proposed folder is the user's download folder, named in their folders' settings.
    folder = os.path.join(env["HOME"], "Exports \u2713")
    os.makedirs(folder)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
        dirs.write('XDG_DOWNLOAD_DIR="$HOME/Exports \u2713"\n')
    desktop = subprocess.Popen(["sh", TEST_SESSION, os.path.join(WORK, prefix + "-desktop"), "--",
                                "sh", "-c", _PORTAL, "portal", A11Y_STAND_IN, _a11y_address()],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        address = desktop.stdout.readline().strip()
        if not check(address.startswith("unix:"), f"{prefix}: the desktop's portal and its GTK panels answer"):
            return
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        with running(env, prefix, clean_exit=True) as (app, frame, wid):
            if frame is None:
                return
            known = set(main_windows(app.pid))
            # The search for the application's own panels sees its windows.
            check(bool(_dialogs_of(app.pid, set())), f"{prefix}: the application's windows are found by its process")
            panel = _export_to_panel(frame, app, prefix)
            if panel is None:
                return
            field = _name_field(panel)
            proposed = field_text(field) if field is not None else None
            check(proposed is not None and proposed.startswith("Conversation with ") and proposed.endswith(".txt"),
                  f"{prefix}: the panel proposes the conversation's file name ({proposed!r})")
            shown = wait_until(lambda: _shown_folder(panel), 60)
            check(shown == folder, f"{prefix}: in the proposed folder ({shown!r})")

            # Cancel: nothing is written, and the application asks no panel of its own.
            cancel = _button(panel, "Cancel")
            if not check(cancel is not None and press_action(cancel, ("click",)), f"{prefix}: the panel offers Cancel"):
                return
            check(wait_until(lambda: _save_panel() is None, 60), f"{prefix}: Cancel closes the panel")

            # The application heard the answer: Export asks again. A name typed there and Save
            # write the file in the folder the panel shows.
            panel = _export_to_panel(frame, app, prefix + " again")
            if panel is None:
                return
            asked = _dialogs_of(app.pid, known)
            check(os.listdir(folder) == [] and not asked,
                  f"{prefix}: Cancel wrote nothing and asked nothing more ({os.listdir(folder)}, {asked})")
            typed = "Chosen in GNOME's panel.txt"
            panel_wid = wait_until(lambda: _panel_wid(panel), 60)
            field = _name_field(panel)
            if not check(panel_wid is not None and field is not None, f"{prefix}: the panel's Name field"):
                return
            check(type_into(panel_wid, field, typed, select_all=True) == typed,
                  f"{prefix}: the Name field reads the typed name ({field_text(field)!r})")
            save = _button(panel, "Save")
            if not check(save is not None and press_action(save, ("click",)), f"{prefix}: the panel offers Save"):
                return
            saved = os.path.join(folder, typed)
            written = wait_until(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 120, 0.3)
            check(written, f"{prefix}: Save writes the typed name in the panel's folder ({os.listdir(folder)})")
            if written:
                with open(saved, encoding="utf-8") as text:
                    first = text.readline()
                check(first.startswith("# Messages transcript with "), f"{prefix}: the file is the transcript ({first!r})")
            check(os.listdir(folder) == [typed], f"{prefix}: and nothing else ({os.listdir(folder)})")
            check(wait_until(lambda: _save_panel() is None, 60), f"{prefix}: Save closes the panel")
    finally:
        desktop.stdin.close()
        desktop.wait(60)


GROUPS = {"portal-gtk": check_portal_gtk}

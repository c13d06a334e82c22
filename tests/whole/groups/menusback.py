"""The menus of a main window that comes back: closed with Settings open and brought back by
Ctrl+0 in Settings, then closed again and brought back by a second `ostrel`, the new window's
menu bar lists every item of every menu to a screen reader, as the first window's did."""

from steps import *  # noqa: F401,F403  (the shared steps)


def menu_outline(frame):
    """Every node under the frame's menu bar as (depth, role, name), in the tree's order; None
    while the tree is being rebuilt."""
    outline = []

    def walk(node, depth):
        if node is None:
            outline.append((depth, "gone", ""))
            return
        outline.append((depth, node.getRoleName(), node.name))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1)

    try:
        for i in range(frame.childCount):
            child = frame.getChildAtIndex(i)
            if child is not None and child.getRole() == pyatspi.ROLE_MENU_BAR:
                walk(child, 0)
    except Exception:  # the window went while read
        return None
    return outline


def names_in(outline):
    return [name for _, _, name in outline or [] if name]


def whole_menus_back(app, first, prefix):
    """The main window that came back; whether its menus read as `first` does (checked)."""
    frame = wait_until(ready_frame, 60)
    if not check(frame is not None, f"{prefix}: the main window comes back"):
        return None
    now = wait_until(lambda: (lambda o: o if o == first else None)(menu_outline(frame)), 60, 0.5)
    if not now:
        now = menu_outline(frame)
        missing = [name for name in names_in(first) if name not in names_in(now)]
        check(False, f"{prefix}: every menu lists every item to a screen reader (missing {missing})")
    else:
        check(True, f"{prefix}: every menu lists every item to a screen reader")
    return frame


def the_main_window(pid):
    """The main window's X window (Settings is as large as a main window), or None."""
    settings = named_window(pid, "Ostrel Settings", timeout=1)
    return next((wid for wid in main_windows(pid) if wid != settings), None)


def close_main_with_settings_open(app, prefix):
    """Settings open, Ctrl+W in the main window; Settings' X window once the main one has gone."""
    if not check(settings_by_keys(app.pid) is not None, f"{prefix}: Settings opens"):
        return None
    main = wait_until(lambda: settings_wid(app.pid) and the_main_window(app.pid), 60)
    if not check(main is not None, f"{prefix}: the main window is there beside Settings"):
        return None
    press_keys(main, "ctrl+w")
    check(wait_until(lambda: the_main_window(app.pid) is None, 60), f"{prefix}: Ctrl+W closes the main window")
    return settings_wid(app.pid)


def check_menus_back():
    env = make_home("menus-back", database=generated(3000, "home-3000.db"))
    with running(env, "menus-back") as (app, frame, wid):
        if frame is None:
            return
        first = wait_until(lambda: (lambda o: o if "Export…" in names_in(o) else None)(menu_outline(frame)), 60, 0.5)
        wanted = ["File", "Export…", "JSON Lines (.jsonl)…", "Edit", "Find…", "View", "Reading View", "Conversation",
                  "Refresh", "Window", "Help", "Ostrel Help", "Show Introduction", "Quit Ostrel"]
        if not check(first and all(name in names_in(first) for name in wanted),
                     f"menus-back: the first window's menus list their items ({names_in(first)})"):
            return

        settings = close_main_with_settings_open(app, "menus-back by Ctrl+0")
        if check(settings is not None, "menus-back by Ctrl+0: Settings stays"):
            press_keys(settings, "ctrl+0")
            whole_menus_back(app, first, "menus-back by Ctrl+0")

        settings = close_main_with_settings_open(app, "menus-back by a second start")
        if check(settings is not None, "menus-back by a second start: Settings stays"):
            second = ostrel_command(env)
            check(second.returncode == 0, f"menus-back: the second `ostrel` hands over and exits 0 ({second.returncode})")
            whole_menus_back(app, first, "menus-back by a second start")


GROUPS = {"menus-back": check_menus_back}

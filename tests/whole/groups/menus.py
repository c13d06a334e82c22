"""The menu bar: without a database the outputs, Refresh and Find are disabled; once ready every
item has its key binding, and the keys store the transcript mode and the inspector, copy with the
transient marker, open Help, close the window and bring it back."""

from steps import *  # noqa: F401,F403  (the shared steps)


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
                    "Export All Conversations…": "Ctrl+Shift+E", "Quick Copy…": "Super+Alt+L", "Find…": "Ctrl+F",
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


GROUPS = {"menus": check_menus}

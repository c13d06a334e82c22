"""The built-in help, What's New and the clipboard's marks, as a user meets them."""

from steps import *  # noqa: F401,F403  (the shared steps)


def check_help_window():
    env = make_home("help", database=generated(3000, "home-3000.db"), settings={"whatsNew.seenVersion": "1.1"})
    with running(env, "help") as (app, frame, wid):
        if frame is None:
            return
        press_keys(wid, "F1")
        check(bool(wait_until(lambda: visible_named(app.pid, "Ostrel Help"), 60)), "help: F1 opens Ostrel Help")
        help_window = help_frame()
        if not check(help_window is not None, "help: the Help window is in the tree"):
            return
        rows = wait_until(lambda: help_rows(help_window), 60) or []
        check(len(rows) == 9 and rows[0] == "Allow access to chat.db", f"help: nine topics, access first ({rows[:2]})")
        field = find_matching(help_window, lambda n: n.name == "Search Help" and n.getRole() == pyatspi.ROLE_TEXT)
        if not check(field is not None, "help: the search field is in the tree"):
            return
        field.queryEditableText().setTextContents("quick copy")
        rows = wait_until(lambda: (help_rows(help_window) or [None, None])[:2] == ["Quick Copy from any app"]
                          and help_rows(help_window), 10)
        check(rows == ["Quick Copy from any app"], f"help: \"quick copy\" lists one article ({help_rows(help_window)})")
        field.queryEditableText().setTextContents("zebra")
        none = wait_until(lambda: find_matching(help_window, lambda n: n.name == "No Results for \u201czebra\u201d"), 60)
        check(none is not None, "help: a search that finds nothing says so")


def check_whats_new():
    env = make_home("whats-new", database=generated(3000, "home-3000.db"),
                    settings={"whatsNew.seenVersion": "1.0", "tour.seenVersion": "1"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "whats-new: the ready page"):
            return
        title = showing_node(frame, "What\u2019s New in Ostrel 1.1", 60)
        if not check(title is not None, "whats-new: a user who saw 1.0 gets \u201cWhat\u2019s New in Ostrel 1.1\u201d"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        press_keys(wid, "Escape")
        check(wait_until(lambda: conf_value(env, "whatsNew.seenVersion") == "1.1", 60),
              f"whats-new: Escape stores 1.1 ({conf_value(env, 'whatsNew.seenVersion')})")
    finally:
        stop(app)


def check_copy_marks():
    env = make_home("copy-marks", database=generated(3000, "home-3000.db"), settings={"whatsNew.seenVersion": "1.1"})
    with running(env, "copy-marks") as (app, frame, wid):
        if frame is None:
            return
        wait_until(lambda: any(name.startswith("Copy for ") for name in menu_items(frame)), 60, 0.5)
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=False)
        press_keys(wid, "ctrl+shift+c")
        targets = wait_until(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"],
                                                    capture_output=True, text=True).stdout, 10) or ""
        check("org.nspasteboard.TransientType" in targets and "x-kde-passwordManagerHint" in targets,
              f"copy-marks: a copy carries both clipboard-history marks ({targets.split()})")
        hint = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "x-kde-passwordManagerHint"],
                              capture_output=True, text=True).stdout
        check(hint == "secret", f"copy-marks: the password-manager hint reads \"secret\" ({hint!r})")


GROUPS = {"help": check_help_window, "whats-new": check_whats_new, "copy-marks": check_copy_marks}

"""The action bar: Copy reaches the clipboard with its markers, the sensitive-data warning
answers Escape, Return and its go-ahead, and Export ▸ PDF writes the file typed into the save
panel and confirms it."""

from steps import *  # noqa: F401,F403  (the shared steps)

import os
import subprocess


def _press_hero(frame):
    hero = hero_button(frame)
    if not check(hero is not None, "actions: the hero button is on screen"):
        return False
    hero.queryAction().doAction(0)
    pump()
    return True


def _copy_through_warning(env, frame, wid):
    """The warning, when the history holds flagged items: Escape, then Return, then the go-ahead."""
    go_ahead = warning_go_ahead(frame)
    if not check(go_ahead is not None, "actions: the flagged history brings up the warning"):
        return False
    check(go_ahead.name.startswith("Copy anyway ("), f"actions: the go-ahead names the copy ({go_ahead.name})")
    heading = find_matching(frame, lambda n: n.name.startswith("We found ") and is_showing(n), limit=20)
    check(heading is not None and heading.name.endswith("Review before this leaves your computer."),
          f"actions: the warning's heading ({heading.name if heading else None})")
    press_keys(wid, "Escape")
    check(warning_gone(frame), "actions: Escape cancels the warning")
    check(clipboard() == "", "actions: a cancelled copy leaves the clipboard alone")

    _press_hero(frame)
    if check(warning_go_ahead(frame) is not None, "actions: the warning comes again"):
        press_keys(wid, "Return")
        check(warning_gone(frame), "actions: Return chooses Review and closes the warning")
        check(wait_until(lambda: conf_value(env, "page.showInspector") == "true", 60),
              "actions: Review opens the inspector")
    _press_hero(frame)
    go_ahead = warning_go_ahead(frame)
    if check(go_ahead is not None, "actions: the warning comes back for the next copy"):
        go_ahead.queryAction().doAction(0)
        pump()
        check(warning_gone(frame), "actions: the go-ahead closes the warning")
    return True


def check_actions():
    env = make_home("actions", database=flagged_copy("actions-flagged"))
    with running(env, "actions") as (app, frame, wid):
        if frame is None:
            return
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=False)
        if not _press_hero(frame):
            return
        _copy_through_warning(env, frame, wid)
        copied = wait_until(lambda: clipboard(), 60)
        check(bool(copied) and len(copied) > 100, f"actions: Copy puts the transcript on the clipboard ({len(copied or '')})")
        check("4111 1111 1111 1111" in (copied or ""), "actions: going ahead copies the flagged text as it is")
        targets = clipboard("TARGETS")
        check("org.nspasteboard.TransientType" in targets and "x-kde-passwordManagerHint" in targets,
              f"actions: the copy carries the transient and secret markers ({targets.split()})")
        hint = wait_until(lambda: find_matching(frame, lambda n: n.name.startswith("Copied. Paste it into ")
                                                and is_showing(n), limit=20), 60, 0.2)
        check(hint is not None, "actions: the hint line says where to paste")

        # Export ▸ PDF, into a path typed into the save panel.
        if not export_by_keys(frame, app, "PDF", "actions"):
            return
        target = os.path.join(env["HOME"], "typed", "picked.pdf")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        known = set(main_windows(app.pid))
        go_ahead = go_ahead_if_warned(frame, app.pid, known)
        if go_ahead is not None:
            check(go_ahead.startswith("Export PDF anyway ("), f"actions: the PDF's go-ahead ({go_ahead})")
        panel = new_window(app.pid, known, 60)
        if not check(panel is not None, "actions: the save panel opens"):
            return
        if not type_into_file_panel(panel, target, "actions: the save panel"):
            return
        written = wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 120, 0.3)
        if check(written, "actions: Export ▸ PDF writes the typed path"):
            with open(target, "rb") as pdf:
                check(pdf.read(5) == b"%PDF-", "actions: the file is a PDF")
        # The confirmation is a popup of its own, out of the application's tree: found as a
        # window of its width.
        def confirmation():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid), "--name", ""],
                                    capture_output=True, text=True)
            return [w for w in result.stdout.split() if (window_size(w) or (0, 0))[0] == 340]
        shown = wait_until(confirmation, 60, 0.3)
        if check(bool(shown), "actions: the download confirmation opens after the save"):
            subprocess.run(["xdotool", "key", "Return"], check=True)
            check(wait_until(lambda: not confirmation(), 60), "actions: Return closes the confirmation")


GROUPS = {"actions": check_actions}

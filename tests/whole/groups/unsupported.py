"""The unsupported-database screen: Copy Details puts exactly the diagnostics on the clipboard,
as plain text without the markers of transcript copies, and the button says so."""

from steps import *  # noqa: F401,F403  (the shared steps)

import os
import shutil
import sqlite3
import subprocess


def _pretty_system_name():
    with open("/etc/os-release", encoding="utf-8") as release:
        for line in release:
            if line.startswith("PRETTY_NAME="):
                return line.split("=", 1)[1].strip().strip('"')
    return ""


def check_copy_details():
    env = make_home("unsupported")
    chat_db = os.path.join(env["HOME"], "Library", "Messages", "chat.db")
    shutil.copyfile(generated(3000, "home-3000.db"), chat_db)
    db = sqlite3.connect(chat_db)
    db.execute("ALTER TABLE message RENAME COLUMN is_from_me TO from_me")
    db.commit()
    db.close()
    expected = ("Ostrel: unsupported Messages database\n"
                f"Linux: {_pretty_system_name()}\n"
                "Missing schema:\n"
                "  \u2022 message.is_from_me")
    subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=False, timeout=10)
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        screen = showing_node(frame, "This Messages version is not supported yet", 60) if frame else None
        if not check(screen is not None, "unsupported: a renamed column shows the unsupported screen"):
            return
        box = showing_node(frame, "Diagnostics", 60)
        shown = box.queryText().getText(0, -1) if box is not None else None
        check(shown == expected, f"unsupported: the diagnostics shown are the expected lines ({shown!r})")
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        keep_shots(wid, "unsupported-before-copy")

        if not press_named(frame, "Copy Details"):
            return
        copied = wait_until(lambda: (lambda text: text if text == expected else None)(clipboard()), 60, 0.2)
        check(copied == expected, f"unsupported: Copy Details leaves exactly the diagnostics on the clipboard "
                                  f"({clipboard()!r})")
        targets = clipboard("TARGETS").split()
        check(not any(t in targets for t in ("x-kde-passwordManagerHint", "org.nspasteboard.TransientType")),
              f"unsupported: the copy is plain text without the transcript markers ({targets})")
        button = showing_node(frame, "Copied", 60)
        check(button is not None, "unsupported: the button reads \"Copied\"")
        keep_shots(wid, "unsupported-copied")

        # Cleared by another application, then clicked again with the pointer: copied again,
        # still "Copied".
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=False, timeout=10)
        if button is not None:
            subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False, capture_output=True, timeout=10)
            click(button)
            again = wait_until(lambda: (lambda text: text if text == expected else None)(clipboard()), 60, 0.2)
            check(again == expected, f"unsupported: a second click copies the diagnostics again ({clipboard()!r})")
            check(showing_node(frame, "Copied", 60) is not None and showing_node(frame, "Copy Details", 0.5) is None,
                  "unsupported: and the button still reads \"Copied\"")
        check(app.poll() is None, "unsupported: Ostrel is still running")
    finally:
        status = stop(app)
        check(status == 0, f"unsupported: Ostrel exits 0 on SIGTERM ({status})")


GROUPS = {"unsupported": check_copy_details}

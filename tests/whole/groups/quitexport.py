"""Quitting while Ostrel makes a PDF of a very long conversation: SIGTERM and Ctrl+Q end Ostrel
cleanly and at once, not when the PDF is done, and no file is left behind, half made or whole."""

from steps import *  # noqa: F401,F403  (the shared steps)

import sqlite3 as _sqlite3


def _very_long_home(name):
    """A home on the generated history whose largest conversation, moved to the top of the list
    (it opens at launch), carries some pages of words in every message: a PDF that takes long
    to make."""
    path = os.path.join(WORK, name + ".db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    largest = max(conversations_of(path), key=lambda c: c["messageCount"])
    db = _sqlite3.connect(path)
    try:
        rows = chat_messages(db, largest["chatIDs"])
        for rowid, _ in rows:
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (LONG_WORDS * 80, rowid))
        newest = db.execute("SELECT MAX(date) FROM message").fetchone()[0] + 60_000_000_000
        db.execute("UPDATE message SET date = ? WHERE ROWID = ?", (newest, rows[-1][0]))
        db.execute("UPDATE chat_message_join SET message_date = ? WHERE message_id = ?", (newest, rows[-1][0]))
        db.commit()
    finally:
        db.close()
    return make_home(name, database=path)


def _cpu_seconds(pid):
    """Processor time of each thread of the process but its main one, by thread id."""
    found = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        if task == str(pid):
            continue
        try:
            with open(f"/proc/{pid}/task/{task}/stat", encoding="ascii") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        found[task] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return found


def _settled(pid):
    """Whether the process's background threads rest: under a tenth of a second of processor
    time among them in the second that follows (the page of the long conversation is read,
    laid out and indexed first)."""
    before = _cpu_seconds(pid)
    time.sleep(1)
    after = _cpu_seconds(pid)
    return sum(spent - before.get(task, 0) for task, spent in after.items()) < 0.1


def _making_the_pdf(app, frame, before, prefix):
    """Whether a background thread is at work on the export (a second of processor time since
    the command), pressing the warning's go-ahead should flagged items hold it first."""
    def probe():
        button = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                               and " anyway (" in (n.name or ""), limit=22)
        if button is not None:
            button.queryAction().doAction(0)
            pump()
            return False
        now = _cpu_seconds(app.pid)
        return any(spent - before.get(task, 0) >= 1.0 for task, spent in now.items())
    return check(wait_until(probe, 120, 0.1), f"{prefix}: the PDF is being made")


def _quit_while_making_a_pdf(how):
    prefix = f"quitexport ({how})"
    env = _very_long_home("quitexport-" + how)
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, f"{prefix}: the ready page"):
            return
        wid = (wait_until(lambda: main_windows(app.pid), 60) or [None])[0]
        # Work on the page would look like work on the PDF, and would hold the export back.
        if wid is None or not check(wait_until(lambda: _settled(app.pid), 600, 0), f"{prefix}: the page settles"):
            return
        export = on_screen(frame, lambda n: n.name == "Export" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, 120)
        if not check(export is not None, f"{prefix}: the export menu is on screen"):
            return
        item = popup_item("PDF", lambda: click(export))
        if not check(item is not None, f"{prefix}: the menu offers PDF"):
            return
        known = set(main_windows(app.pid))
        before = _cpu_seconds(app.pid)
        click(item)
        if not _making_the_pdf(app, frame, before, prefix):
            return
        check(not new_windows(app.pid, known), f"{prefix}: the file panel waits for the PDF")
        began = time.monotonic()
        if how == "sigterm":
            app.send_signal(signal.SIGTERM)
        else:
            press_keys(wid, "ctrl+q")
        try:
            status = app.wait(60)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - began
        # Waiting for the PDF would hold the quit until SIGTERM's own grace alarm ends the
        # process (20 s, a status other than 0), or, after Ctrl+Q, for as long as the PDF takes:
        # a quit is given the same grace.
        check(status == 0 and took < 20,
              f"{prefix}: Ostrel ends cleanly, not held by the PDF ({status} after {took:.1f} s)")
        left = [os.path.join(folder, name) for folder, _, names in os.walk(env["HOME"]) for name in names
                if name.endswith(".pdf") or ".pdf." in name]
        check(not left, f"{prefix}: no PDF, whole or half made, is left ({left[:3]})")
    finally:
        stop(app)


def check_sigterm_while_making_a_pdf():
    _quit_while_making_a_pdf("sigterm")


def check_quit_while_making_a_pdf():
    _quit_while_making_a_pdf("ctrl+q")


GROUPS = {"quitexport-sigterm": check_sigterm_while_making_a_pdf, "quitexport-quit": check_quit_while_making_a_pdf}

"""Quitting while Export All writes PDFs: SIGTERM and Ctrl+Q end Ostrel cleanly and at once,
with the run left unfinished, and the folder holds only whole files (none half made, no hidden
file left behind)."""

from steps import *  # noqa: F401,F403  (the shared steps)


def _not_whole(folder):
    """The folder's entries that are not whole PDFs, hidden ones included."""
    found = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            data = file.read()
        if name.startswith(".") or not data.startswith(b"%PDF-") or b"%%EOF" not in data[-64:]:
            found.append(name)
    return found


def _export_all_as_pdf(app, frame, wid, folder, prefix):
    """Ctrl+Shift+E, PDF, a new folder typed into the panel, the run confirmed; True once the
    progress screen shows."""
    press_keys(wid, "ctrl+shift+e")
    row = on_screen(frame, lambda n: n.name == "Export as PDF", 60)
    if not check(row is not None, f"{prefix}: the Export All sheet offers PDF"):
        return False
    known = set(main_windows(app.pid))
    click(row)
    if not answer_file_panel(app, known, folder, prefix):
        return False
    confirm = on_screen(frame, lambda n: (n.name or "").startswith("One PDF file each, into "), 120)
    if not check(confirm is not None, f"{prefix}: the sheet asks to confirm the run"):
        return False
    press_keys(wid, "Return")
    go_ahead_if_warned(frame, app.pid, known)
    running = on_screen(frame, lambda n: n.name == "Distilling your archive\u2026", 60)
    return check(running is not None, f"{prefix}: the run is under way")


def _quit_during_export_all(how):
    prefix = f"quitexport ({how})"
    env, _ = long_home("quitexport-" + how)
    conversations = len(conversations_of(os.path.join(env["HOME"], "Library", "Messages", "chat.db")))
    folder = os.path.join(env["HOME"], "Archive")
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, f"{prefix}: the ready page"):
            return
        wid = (wait_until(lambda: main_windows(app.pid), 60) or [None])[0]
        if wid is None or not _export_all_as_pdf(app, frame, wid, folder, prefix):
            return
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
        # Waiting for the run would end it on SIGTERM's own grace alarm (not 0), or not at all.
        check(status == 0, f"{prefix}: Ostrel ends cleanly while the run writes ({status} after {took:.1f} s)")
        written = [name for name in os.listdir(folder) if not name.startswith(".")] if os.path.isdir(folder) else []
        check(len(written) < conversations,
              f"{prefix}: the run ended with Ostrel, unfinished ({len(written)} of {conversations} files)")
        bad = _not_whole(folder) if os.path.isdir(folder) else []
        check(not bad, f"{prefix}: the folder holds only whole PDFs ({bad[:3]})")
    finally:
        stop(app)


def check_sigterm_during_export_all():
    _quit_during_export_all("sigterm")


def check_quit_during_export_all():
    _quit_during_export_all("ctrl+q")


GROUPS = {"quitexport-sigterm": check_sigterm_during_export_all, "quitexport-quit": check_quit_during_export_all}

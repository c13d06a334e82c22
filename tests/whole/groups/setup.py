"""The first run and the access page: welcome, the ask, the terms and the guidance, then the list
once a copy of the history lands; an unreadable chat.db shows the access page, Relaunch brings
the same process back without a shell, and the list follows once chat.db can be read."""

from steps import *  # noqa: F401,F403  (the shared steps)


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
        press_named(frame, "I understand Ostrel depends on the format of the Messages database, which an Apple update could change or break.")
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
        # A new user is offered the tour over the list: pictured once its card is up, so that
        # its dimming does not come between the pictures of the two schemes.
        check(showing_node(frame, "Skip tour", 60) is not None, "the tour is offered over the list")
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


GROUPS = {"setup": check_first_run, "access": check_access_page}

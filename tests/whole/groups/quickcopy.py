"""Quick Copy over another application: the hot key opens the panel with the keyboard, Return
copies what the main window's own Copy copies, and the panel goes by itself. Bound to a key as
on a desktop without global keys, `ostrel quick-copy` shows the panel at any pause after a hide,
while the background instance it started decides to quit."""

from steps import *  # noqa: F401,F403  (the shared steps)


def check_quick_copy():
    env = make_home("quickcopy", database=generated(3000, "home-3000.db"))
    app = start(env)
    other = None
    try:
        frame = ready_frame()
        if not check(frame is not None, "quick copy: the ready page"):
            return
        main_wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        # The main window's own copy of its open conversation, once its page is there.
        set_clipboard("nothing yet")
        main_copy = wait_until(lambda: (press_keys(main_wid, "ctrl+shift+c") or True) and
                               (lambda text: text if text and text != "nothing yet" else None)(clipboard()), 30, 1)
        if not check(bool(main_copy), "quick copy: the main window copies its conversation"):
            return
        title = scoped_title(frame)
        set_clipboard("before quick copy")

        other = subprocess.Popen(["xmessage", "-geometry", "300x100+10+600", "another application"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        other_wid = wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(other.pid), ""],
                                                      capture_output=True, text=True).stdout.split(), 10)
        if not check(bool(other_wid), "quick copy: another application's window is up"):
            return
        subprocess.run(["xdotool", "windowfocus", "--sync", other_wid[0]], check=False, timeout=10)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "super+alt+l"], check=True)
        panel = wait_until(lambda: quick_copy_windows(app.pid), 60)
        if not check(bool(panel), "quick copy: Meta+Alt+L over another application shows the panel"):
            return
        focused = wait_until(lambda: focused_window() == panel[0], 60)
        check(focused, f"quick copy: the panel has the keyboard ({focused_window()} vs {panel[0]})")
        size = window_size(panel[0])
        check(size is not None and size[0] == 720, f"quick copy: the panel is 720 wide ({size})")

        # The open conversation's name, as the window title begins with it.
        name = title.split(" — ")[0].split(" · ")[0]
        subprocess.run(["xdotool", "type", "--delay", "40", name], check=True)
        time.sleep(0.6)
        pressed = time.monotonic()
        subprocess.run(["xdotool", "key", "Return"], check=True)
        copied = wait_until(lambda: (lambda text: text if text and text != "before quick copy" else None)(clipboard()),
                            60, 0.1)
        check(copied == main_copy, f"quick copy: Return copies what the main window copies ({len(copied or '')} vs "
                                   f"{len(main_copy)} characters, typed {name!r})")
        gone = wait_until(lambda: not quick_copy_windows(app.pid), 60, 0.05)
        after = time.monotonic() - pressed
        # The panel closes 1.1 s after the copy lands (the flow's own test times it on a fake
        # clock); here the copy lands some time after the press, later on a busy machine, so
        # only the lower bound holds whatever the machine's speed.
        check(gone and after >= 1.0, f"quick copy: the panel goes by itself, 1.1 s after copying ({after:.2f} s "
                                     "after the press)")
        check(frame.name == title, f"quick copy: the main window is unchanged ({frame.name!r}, was {title!r})")

        # The hot key again toggles it open, and again closed.
        subprocess.run(["xdotool", "key", "super+alt+l"], check=True)
        again = wait_until(lambda: quick_copy_windows(app.pid), 60)
        check(bool(again), "quick copy: the hot key opens the panel again")
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "super+alt+l"], check=True)
        closed = wait_until(lambda: not quick_copy_windows(app.pid), 60)
        check(closed, "quick copy: and closes it")
    finally:
        if other is not None:
            other.terminate()
            other.wait()
        stop(app)


def _sensitive(node):
    state = node.getState()
    return state.contains(pyatspi.STATE_SENSITIVE) or state.contains(pyatspi.STATE_ENABLED)


def check_no_match():
    """A search that matches no one leaves nothing to copy: the range and AI choices and the Copy
    button are disabled, and a screen reader is told so; the pictures show them dimmed."""
    env = make_home("quickcopy-no-match", database=generated(3000, "home-3000.db"))
    with running(env, "quickcopy-no-match") as (app, frame, wid):
        if frame is None:
            return
        press_keys(wid, "super+alt+l")
        panels = wait_until(lambda: quick_copy_windows(app.pid), 60)
        panel = wait_until(lambda: find_matching(ostrel_app(), lambda n: n.name == "Ostrel Quick Copy", limit=1), 60)
        if not check(bool(panels) and panel is not None, "quick copy no match: the hot key opens the panel"):
            return
        wait_until(lambda: focused_window() == panels[0], 60)
        hero = wait_until(lambda: find_matching(panel, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                                and (n.name or "").startswith("Copy for ") and is_showing(n), limit=24), 60)
        if not check(hero is not None and _sensitive(hero), "quick copy no match: Copy is enabled on a highlighted row"):
            return
        subprocess.run(["xdotool", "type", "--delay", "40", "zqxjv"], check=True)
        note = on_screen(panel, lambda n: (n.name or "").startswith("No one matches"))
        if not check(note is not None, "quick copy no match: the list says no one matches"):
            return

        def choices():
            found = {}
            for group in ("How much", "Which AI"):
                holder = find_matching(panel, lambda n, g=group: n.name == g and n.getRole() != pyatspi.ROLE_LABEL
                                       and is_showing(n), limit=24)
                for i in range(holder.childCount if holder is not None else 0):
                    segment = holder.getChildAtIndex(i)
                    if segment is not None and is_showing(segment):
                        found[f"{group}: {segment.name}"] = segment
            return found

        segments = wait_until(lambda: (lambda found: found if len(found) >= 6 else None)(choices()), 60)
        if not check(segments is not None, f"quick copy no match: the range and AI segments ({sorted(choices())})"):
            return
        def still_enabled():
            return [name for name, node in segments.items() if _sensitive(node)] + (["Copy"] if _sensitive(hero) else [])

        wait_until(lambda: not still_enabled(), 60, 0.25)
        enabled = still_enabled()
        check(not enabled, f"quick copy no match: the choices and Copy are disabled to a screen reader (enabled: {enabled})")
        keep_shots(panels[0], "quickcopy-no-match")


# Pauses between a hide and the next `ostrel quick-copy`, around the moment the background
# instance, with nothing left to keep it, decides to quit.
QUICK_COPY_PAUSES = (0.6, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.6)


def _quick_copy_shown():
    application = ostrel_app()
    if application is None:
        return None
    found = find_matching(application, lambda n: n.name == "Ostrel Quick Copy", limit=1)
    return found if found is not None and is_showing(found) else None


def check_after_hide():
    prefix = "quickcopy-after-hide"
    # No tray icon, and a session whose global keys are not Ostrel's to take: nothing but the
    # panel keeps the background instance.
    env = make_home(prefix, database=generated(3000, "home-3000.db"), settings={"quickCopy.menuBar": "false"})
    env["XDG_SESSION_TYPE"] = "wayland"
    shown = 0
    try:
        for pause in QUICK_COPY_PAUSES:
            started = ostrel_command(env, "quick-copy")
            if not check(started.returncode == 0 and wait_until(_quick_copy_shown, 120, 0.1) is not None,
                         f"{prefix}: quick-copy shows the panel ({started.returncode}: {started.stderr.strip()!r})"):
                return
            # The panel's trigger gate drops a second trigger within 0.3 s of the first.
            time.sleep(0.5)
            ostrel_command(env, "quick-copy")
            if not check(wait_until(lambda: _quick_copy_shown() is None, 60, 0.1),
                         f"{prefix}: quick-copy again hides it"):
                return
            time.sleep(pause)
            again = ostrel_command(env, "quick-copy")
            if check(again.returncode == 0 and wait_until(_quick_copy_shown, 120, 0.1) is not None,
                     f"{prefix}: {pause} s after a hide, quick-copy shows the panel "
                     f"({again.returncode}: {again.stderr.strip()!r})"):
                shown += 1
            time.sleep(0.5)
            ostrel_command(env, "quick-copy")
            # With the panel gone nothing keeps the instance: it goes, and the next round
            # starts one anew.
            check(wait_until(lambda: instance_pid(env) is None, 60), f"{prefix}: the background instance ends after a hide")
        check(shown == len(QUICK_COPY_PAUSES), f"{prefix}: {shown} of {len(QUICK_COPY_PAUSES)} pauses show the panel")
    finally:
        pid = instance_pid(env)
        if pid is not None:
            os.kill(pid, signal.SIGTERM)
            wait_until(lambda: instance_pid(env) is None, 60)


GROUPS = {"quickcopy": check_quick_copy, "quickcopy-no-match": check_no_match, "quickcopy-after-hide": check_after_hide}

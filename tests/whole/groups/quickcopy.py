"""Quick Copy over another application: the hot key opens the panel with the keyboard, Return
copies what the main window's own Copy copies, and the panel goes by itself."""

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


GROUPS = {"quickcopy": check_quick_copy}

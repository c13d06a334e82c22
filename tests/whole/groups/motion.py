"""The desktop's animation switch (GNOME's enable-animations, read through the settings
portal) turns Reduce Motion on and off in the running application, at its start and when the
desktop changes it. What shows it: a held button shrinks a little about its centre, and under
Reduce Motion it keeps its size."""

from steps import *  # noqa: F401,F403  (the shared steps)


ANIMATIONS = ("org.gnome.desktop.interface", "enable-animations")


def _set_animations(on):
    portal_call("org.ostrel.WholeCheck.Appearance", "SetSwitch", GLib.Variant("(ssb)", (*ANIMATIONS, on)))


def _clear_animations():
    portal_call("org.ostrel.WholeCheck.Appearance", "ClearSwitch", GLib.Variant("(ss)", ANIMATIONS))


def _leading_edge(picture, extents, origin):
    """The x, in the window, of the first pixel along the button's middle row that stands out
    from the background a few pixels before the button; None when none does."""
    width, height, raw = picture
    y = extents.y - origin[1] + extents.height // 2
    left = extents.x - origin[0]

    def colour(x):
        at = (y * width + x) * 3
        return raw[at:at + 3]
    background = colour(max(0, left - 4))
    for x in range(max(0, left - 4), min(width, left + extents.width // 2)):
        if sum(abs(a - b) for a, b in zip(colour(x), background)) > 90:
            return x
    return None


def _held_shift(wid, button):
    """How far the button's leading edge moves in while the pointer holds it down (a settled
    picture held against one at rest); the pointer then leaves before letting go, so nothing
    is pressed. None when a picture could not be had."""
    extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    window = subprocess.run(["xdotool", "getwindowgeometry", str(wid)], capture_output=True, text=True).stdout
    found = re.search(r"Position: (-?\d+),(-?\d+)", window)
    origin = (int(found[1]), int(found[2])) if found else (0, 0)
    rest = settled_picture(wid)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    move_pointer(x, y)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    try:
        held = settled_picture(wid)
    finally:
        move_pointer(x, extents.y + extents.height + 120)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
    if rest is None or held is None:
        return None
    before, after = _leading_edge(rest, extents, origin), _leading_edge(held, extents, origin)
    return None if before is None or after is None else after - before


def check_motion():
    _set_animations(False)
    env = make_home("motion", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "motion: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        if not check(open_row(frame, 0), "motion: a conversation opens"):
            return
        frame = ready_frame()
        hero = hero_button(frame)
        if not check(hero is not None, "motion: the copy button is on screen"):
            return
        # A look can meet the page still settling (the button's width follows its title): each
        # is held against the picture at rest just before it, and a few looks are allowed.
        def looks(test, times=1):
            shifts = []

            def probe():
                shifts.append(_held_shift(wid, hero))
                return len(shifts) >= times and all(s is not None and test(s) for s in shifts[-times:])
            return bool(wait_until(probe, 60, 0.2)), shifts

        def still(shift):
            return abs(shift) <= 1

        def shrunk(shift):
            return shift >= 2
        wait_until(lambda: fit_sentence(frame), 60, 0.25)  # the page has said how it fits
        kept, shifts = looks(still, times=2)
        check(kept and not any(s is not None and shrunk(s) for s in shifts),
              f"motion: with the desktop's animations off at start, a held button keeps its size "
              f"(its edge moved {shifts} px)")
        _set_animations(True)
        moved, shifts = looks(shrunk)
        check(moved, f"motion: once the desktop turns animations on, a held button shrinks (edge moved {shifts} px)")
        _set_animations(False)
        kept, shifts = looks(still)
        check(kept, f"motion: once the desktop turns animations off again, it keeps its size (edge moved {shifts} px)")
    finally:
        stop(app)
        _clear_animations()


GROUPS = {"motion": check_motion}

"""The page header in the running application at the sizes a user meets: at the smallest
window (where it opens in its one line, and the reader unfolds it), and at the default one with
the inspector open, the header stacks its controls under the timeline strip, and the AI choice
still lies inside every part of the window that holds it."""

from steps import *  # noqa: F401,F403  (the shared steps)


def _contains(outer, inner):
    return (outer.x <= inner.x and outer.y <= inner.y and inner.x + inner.width <= outer.x + outer.width
            and inner.y + inner.height <= outer.y + outer.height)


def _cut_by(node, frame):
    """The first part holding `node` (up to the frame) that does not contain it whole, as a
    sentence; None when every one does."""
    inner = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    holder = node.parent
    while holder is not None and holder != frame:
        try:
            outer = holder.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            outer = None
        if outer is not None and outer.width > 0 and outer.height > 0 and not _contains(outer, inner):
            return (f"{node.name} at y {inner.y}–{inner.y + inner.height} lies outside "
                    f"“{holder.name}” ({holder.getRoleName()}) at y {outer.y}–{outer.y + outer.height}")
        holder = holder.parent
    return None


def check_header_keeps_the_ai_choice():
    for case, settings, size in (("smallest", {}, (820, 520)),
                                 ("inspector", {"page.showInspector": "true"}, (1120, 740))):
        env = make_home("layout-" + case, database=generated(3000, "home-3000.db"), settings=settings)
        app = start(env)
        try:
            frame = ready_frame()
            if not check(frame is not None, f"layout {case}: the ready page"):
                continue
            windows = wait_until(lambda: main_windows(app.pid), 60)
            if not check(bool(windows), f"layout {case}: the main window"):
                continue
            wid = windows[0]
            subprocess.run(["xdotool", "windowsize", wid, str(size[0]), str(size[1])], check=True)
            check(wait_until(lambda: window_size(wid) == size, 60, 0.2),
                  f"layout {case}: the window is {size[0]} by {size[1]} (got {window_size(wid)})")
            if case == "smallest":
                # So short a window opens the header in its one line; the reader unfolds it.
                line = wait_until(lambda: find_matching(
                    frame, lambda n: n.description == "Shows the range and AI choices"
                    and n.getState().contains(pyatspi.STATE_SHOWING), limit=30), 60, 0.25)
                if not check(line is not None, f"layout {case}: the header rests in its line"):
                    continue
                keep_shots(wid, "layout-smallest-folded")
                click(line)
            which = wait_until(lambda: find_matching(
                frame, lambda n: n.name == "Which AI" and n.getRole() != pyatspi.ROLE_LABEL
                and n.getState().contains(pyatspi.STATE_SHOWING), limit=30), 60, 0.25)
            if not check(which is not None, f"layout {case}: the AI choice is on screen"):
                continue
            chatgpt = find_matching(which, lambda n: n.name == "ChatGPT")
            if not check(chatgpt is not None, f"layout {case}: the ChatGPT segment"):
                continue
            # The header settles once the conversation's timeline has come.
            wait_until(lambda: _cut_by(chatgpt, frame) is None or None, 60, 0.25)
            cut = _cut_by(chatgpt, frame)
            check(cut is None, f"layout {case}: the AI choice shows whole ({cut})")
            keep_shots(wid, "layout-" + case)
        finally:
            stop(app)


GROUPS = {"layout": check_header_keeps_the_ai_choice}

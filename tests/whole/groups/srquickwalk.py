"""Quick Copy as a blind user meets it, with GNOME's screen reader (Orca) listening: a quickly
typed search is heard with its count, and every result the arrows highlight is heard, down the
list and back up."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


def check_quick_copy_walk():
    """Quick Copy over the open main window: "Ben" typed at a typist's pace is heard with the
    number of conversations found, and each result the arrows reach is heard, down the list to
    its end and back up to the first."""
    env = make_home("sr-quickwalk", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("sr-quickwalk", env)
    try:
        if orca is None:
            return
        # "Ben" finds a few conversations by their messages' words, once those are indexed.
        if not check(messages_indexed(frame, 300), "sr quick walk: the messages are indexed for search"):
            return
        orca_caught_up(orca, "sr quick walk")
        opened = orca.mark()
        send_keys("super+alt+l")
        panels = wait_until(lambda: quick_copy_windows(app.pid), 60)
        panel = wait_until(lambda: find_matching(ostrel_app(), lambda n: n.name == "Ostrel Quick Copy", limit=1), 60)
        if not check(bool(panels) and panel is not None, "sr quick walk: Meta+Alt+L opens Quick Copy"):
            return
        check(wait_until(lambda: focused_window() == panels[0], 60), "sr quick walk: the panel has the keyboard")
        wait_until(lambda: quick_copy_highlighted(panel), 60)
        # The panel says its first listing as it opens; only what is said after that answers "Ben".
        if not spoken(orca, r"^notification \d+ conversations?, ", opened,
                      "sr quick walk: Quick Copy is heard with its first listing"):
            return
        since = orca.mark()
        subprocess.run(["xdotool", "type", "--delay", "12", "Ben"], check=True)
        counted = spoken(orca, r"^notification \d+ conversations?, ", since,
                              "sr quick walk: \"Ben\" typed quickly is heard with the number of conversations found")
        rows = find_matching(panel, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST, limit=24)
        count = int(re.match(r"^notification (\d+)", counted).group(1)) if counted else 0
        names = [rows.getChildAtIndex(i).name for i in range(rows.childCount)] if rows is not None else []
        if not check(count >= 2 and len(names) == count,
                     f"sr quick walk: \"Ben\" lists a few conversations ({count} heard, {names[:8]} listed)"):
            return
        if not check(counted.startswith(f"notification {count} conversation") and names[0] in counted,
                     f"sr quick walk: the count is heard with the first result ({counted!r}; first {names[0]!r})"):
            return
        walk = list(range(1, min(count, 8))) + list(range(min(count, 8) - 2, -1, -1))
        at = 0
        for to in walk:
            key = "Down" if to > at else "Up"
            since = orca.mark()
            send_keys(key)
            reached = wait_until(lambda: (lambda row: row if row == names[to] else None)(quick_copy_highlighted(panel)), 60)
            if not check(reached is not None, f"sr quick walk: {key} highlights result {to + 1} ({names[to]!r}; "
                                              f"highlighted {quick_copy_highlighted(panel)!r})"):
                return
            spoken(orca, said(names[to]), since,
                        f"sr quick walk: {key} to result {to + 1} of {count} is heard ({names[to][:40]!r})")
            at = to
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srquickwalk": check_quick_copy_walk}

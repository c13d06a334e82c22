"""Quick Copy as a blind user meets it, with GNOME's screen reader (Orca) listening: a quickly
typed search is heard with its count, each time it is typed again, and every result the arrows
highlight is heard as the focus reaches it, down the list and back up at a practised user's
pace, the last one heard being the one Return copies, also when Return comes right after two
Downs."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re
import time

# A practised user's pace on the arrows: the next key comes this long after the last one,
# whether or not the reader has finished speaking.
KEY_PACE = 0.5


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
        since = orca.mark()
        for to in walk:
            key = "Down" if to > at else "Up"
            pressed = time.monotonic()
            send_keys(key)
            reached = wait_until(lambda: (lambda row: row if row == names[to] else None)(quick_copy_highlighted(panel)), 60)
            if not check(reached is not None, f"sr quick walk: {key} highlights result {to + 1} ({names[to]!r}; "
                                              f"highlighted {quick_copy_highlighted(panel)!r})"):
                return
            time.sleep(max(0.0, KEY_PACE - (time.monotonic() - pressed)))
            at = to
        # Each row reached is heard as the focus reaches it (its name, not a notice), in the order
        # the keys reached them; the last one heard is the highlighted one, the one Return copies.
        orca.wait_spoken(rf"^{re.escape(names[walk[-1]])}", since)
        orca_caught_up(orca, "sr quick walk: the walk")
        heard = orca.spoken_since(since)
        found, place = [], 0
        for to in walk:
            place = next((i + 1 for i in range(place, len(heard)) if heard[i].startswith(names[to])), None)
            if place is None:
                break
            found.append(to)
        check(found == walk, f"sr quick walk: every result the arrows reached is heard, in order "
                             f"({len(found)} of {len(walk)}; heard {heard})")
        rows_heard = [line for line in heard if any(line.startswith(name) for name in names)]
        check(bool(rows_heard) and rows_heard[-1].startswith(names[walk[-1]]),
              f"sr quick walk: the last result heard is the highlighted one ({rows_heard[-1:]!r})")
        notices = [line for line in heard if line.startswith("notification")]
        check(not notices, f"sr quick walk: no result is heard twice as a notice too ({notices})")

        # Two Downs at once: the row heard last is the row reached, the one Return copies.
        if count < 3:
            return
        orca_caught_up(orca, "sr quick walk: two Downs")
        since = orca.mark()
        send_keys("Down")
        send_keys("Down")
        reached = wait_until(lambda: quick_copy_highlighted(panel) == names[2], 60)
        if not check(reached, f"sr quick walk: two Downs highlight result 3 ({quick_copy_highlighted(panel)!r})"):
            return
        orca.wait_spoken(rf"^{re.escape(names[2])}", since)
        orca_caught_up(orca, "sr quick walk: two Downs")
        heard = orca.spoken_since(since)
        rows_heard = [line for line in heard if any(line.startswith(name) for name in names)]
        check(bool(rows_heard) and rows_heard[-1].startswith(names[2]),
              f"sr quick walk: after two Downs the row heard last is the one reached ({heard})")

        # The field cleared and the search typed again, twice: each time the count is heard.
        for again in range(2):
            orca_heard_everything(orca, panel, f"sr quick walk: typed again {again + 1}")
            since = orca.mark()
            subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
            if not spoken(orca, r"^notification \d+ conversations?, ", since,
                          f"sr quick walk: the field cleared ({again + 1}) is heard with the list's count"):
                return
            orca_heard_everything(orca, panel, f"sr quick walk: typed again {again + 1}")
            since = orca.mark()
            subprocess.run(["xdotool", "type", "--delay", "12", "Ben"], check=True)
            spoken(orca, rf"^notification {count} conversations, {re.escape(names[0])}", since,
                   f"sr quick walk: \"Ben\" typed again ({again + 1}) is heard with its count")

        # Two Downs and Return at once: the copy is heard, and so is the row reached (never
        # only the one passed over).
        orca_heard_everything(orca, panel, "sr quick walk: two Downs and Return")
        since = orca.mark()
        subprocess.run(["xdotool", "key", "Down", "Down", "Return"], check=True)
        copied = spoken(orca, r"^notification Copied\.", since, "sr quick walk: two Downs and Return copy")
        heard = [line for line in orca.spoken_since(since) if any(line.startswith(name) for name in names)]
        check(bool(heard) and heard[-1].startswith(names[2]),
              f"sr quick walk: two Downs and Return: the row reached is the one heard last ({heard}; copied {copied!r})")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srquickwalk": check_quick_copy_walk}

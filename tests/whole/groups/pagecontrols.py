# The page's controls as a user meets them: a conversation picked in the sidebar with the
# mouse, How much changed, the page following, and both kept across a relaunch.

from steps import *  # noqa: F401,F403  (the shared steps)


def fit_text(frame):
    """What the fit sentence says: the names of its parts that speak."""
    fit = find_matching(frame, lambda n: n.name == "Fit")
    if fit is None:
        return ""
    return " ".join(names_under(fit))


def window_title():
    frame = ready_frame(5)
    return frame.name if frame is not None else ""


def check_page_controls():
    env = make_home("pagecontrols", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "page controls: the ready page"):
            return
        conversations = wait_until(
            lambda: find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST), 30)
        rows = wait_until(lambda: [row for row in list_rows(frame) if ", " in row], 60)
        if not check(conversations is not None and len(rows) >= 3, f"page controls: a list to pick from ({rows[:3]})"):
            return
        # The third row: not the one opened at start.
        row = None
        for i in range(conversations.childCount):
            child = conversations.getChildAtIndex(i)
            if child is not None and child.name == rows[2]:
                row = child
        if not check(row is not None, "page controls: the third row is in the tree"):
            return
        name = rows[2].split(", ")[0]
        click(row)
        titled = wait_until(lambda: name in window_title(), 60)
        check(bool(titled), f"page controls: a click on “{name}” opens it (the window is titled "
                            f"“{window_title()}”)")
        frame = ready_frame()
        before = wait_until(lambda: fit_text(frame) or None, 60)
        check(bool(before), f"page controls: the fit sentence speaks ({before})")
        # A folded header shows its one compact line; a click on it unfolds the controls.
        compact = find_matching(frame, lambda n: n.name.startswith("Everything, ") and
                                n.getState().contains(pyatspi.STATE_SHOWING))
        if compact is not None:
            click(compact)
        month = wait_until(
            lambda: find_matching(frame, lambda n: n.name == "Last month" and n.getRole() != pyatspi.ROLE_LABEL,
                                 limit=30), 10)
        if not check(month is not None, "page controls: How much offers Last month"):
            return
        click(month)
        stored = wait_until(lambda: conf_value(env, "restore.preset") == "30d" or None, 60)
        check(bool(stored), f"page controls: Last month is kept ({conf_value(env, 'restore.preset')})")
        # The page follows the range: its title counts the messages of the last 30 days.
        counted = wait_until(lambda: "76 messages" not in window_title() or None, 60)
        check(bool(counted), f"page controls: the page follows the range ({window_title()})")
        check(bool(fit_text(frame)), f"page controls: the fit sentence still speaks ({fit_text(frame)})")
        # Collapse folds the header into its one line, which names the range; a click on it unfolds.
        collapse = find_matching(frame, lambda n: n.name == "Collapse" and n.getState().contains(pyatspi.STATE_SHOWING))
        if check(collapse is not None, "page controls: the header offers Collapse"):
            click(collapse)
            folded = wait_until(lambda: find_matching(frame, lambda n: n.name.startswith("Last month, ") and
                                                      n.getState().contains(pyatspi.STATE_SHOWING)), 10)
            check(folded is not None, "page controls: Collapse shows the one line naming Last month")
            segment = lambda: find_matching(frame, lambda n: n.name == "Last month" and n.getRole() != pyatspi.ROLE_LABEL
                                            and n.getState().contains(pyatspi.STATE_SHOWING), limit=30)
            check(wait_until(lambda: segment() is None, 60), "page controls: and the segments are gone from the screen")
            if folded is not None:
                click(folded)
                unfolded = wait_until(segment, 60)
                check(unfolded is not None, "page controls: a click on the line unfolds the controls")

        stop(app)
        app = start(env)
        frame = ready_frame()
        reopened = wait_until(lambda: name in window_title(), 60)
        check(bool(reopened), f"page controls: a relaunch reopens “{name}” ({window_title()})")
    finally:
        stop(app)


GROUPS = {"pagecontrols": check_page_controls}

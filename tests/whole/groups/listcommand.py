"""A command given right after the keys reach a row, while an assistive technology listens (as
Orca does, so that the list opens the row it rests on only once it has rested): Down and then
Copy or Save within a fraction of a second copy the conversation of the row reached, never the
one it leaves, time after time."""

from steps import *  # noqa: F401,F403  (the shared steps)

import subprocess
import time

LIST_COMMAND_RUNS = 3
# What the clipboard holds before a copy, so that a copy is told from none.
LIST_COMMAND_MARK = "not copied yet"


def _list_command_list(frame):
    return find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)


def _list_command_copy(frame, *keys):
    """Presses `keys` one after the other and returns what the copy put on the clipboard, going ahead when the
    warning about flagged items asks first; None when nothing was copied within a minute."""
    set_clipboard(LIST_COMMAND_MARK)
    subprocess.run(["xdotool", "key", *keys], check=True)

    def probe():
        text = clipboard()
        if text and text != LIST_COMMAND_MARK:
            return text
        button = warning_go_ahead(frame, 0)
        if button is not None:
            button.queryAction().doAction(0)
        return None
    return wait_until(probe, 60, 0.2)


def check_list_command():
    env = make_home("list-command", database=generated(3000, "home-3000.db"))
    with running(env, "list-command") as (app, frame, wid):
        if frame is None:
            return
        listed = wait_until(lambda: _list_command_list(frame), 60)
        if not check(listed is not None, "list-command: the conversation list"):
            return
        labels = [row.name for row in rows_of(listed)]
        start = wait_until(lambda: selected_place(listed) is not None, 60) and selected_place(listed)
        if not check(start is not None and len(labels) > start + LIST_COMMAND_RUNS and all(labels),
                     f"list-command: the list holds its rows and the open one ({len(labels)} rows, row {start})"):
            return
        # A client of the accessibility bus that follows state changes, as Orca does.
        with FocusEvents():
            focus_window(wid)
            check(take_keyboard(listed), "list-command: the list has the keyboard")
            wait_until(lambda: title_names_row(frame.name, labels[start]), 60)
            left = _list_command_copy(frame, "ctrl+shift+c")
            # The application hears of the listener through the bus's registry; give it that moment.
            time.sleep(1.0)
            right = 0
            for run in range(LIST_COMMAND_RUNS):
                at = start + run
                take_keyboard(listed)
                # Down and the copy 12 ms apart, well within a screen reader's speech of the row.
                copied = _list_command_copy(frame, "Down", "ctrl+shift+c")
                reached = wait_until(lambda: title_names_row(frame.name, labels[at + 1]), 60)
                take_keyboard(listed)
                # The same copy once the row has opened and the list has rested: the row's own payload.
                own = _list_command_copy(frame, "ctrl+shift+c")
                if check(copied is not None and reached and own is not None and copied == own and copied != left,
                         f"list-command: run {run + 1}: Down then Copy copies the row reached "
                         f"({labels[at + 1][:40]!r}; {(copied or '')[:60]!r}, its own {(own or '')[:60]!r})"):
                    right += 1
                left = own
            check(right == LIST_COMMAND_RUNS, f"list-command: {right} of {LIST_COMMAND_RUNS} runs copy the row reached")


GROUPS = {"list-command": check_list_command}

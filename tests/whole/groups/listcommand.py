"""A command given right after the keys reach a row, while an assistive technology listens (as
Orca does, so that the list opens the row it rests on only once it has rested): Down and then
Copy or Save within a fraction of a second copy the conversation of the row reached, never the
one it leaves, time after time; Down, Copy and Find a few milliseconds apart copy that row and
open Find on it; and Trim to Fit pressed a moment after Down trims the row reached."""

from steps import *  # noqa: F401,F403  (the shared steps)

import subprocess
import time

LIST_COMMAND_RUNS = 3
# What the clipboard holds before a copy, so that a copy is told from none.
LIST_COMMAND_MARK = "not copied yet"


def _list_command_list(frame):
    return find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)


def _list_command_rows(frame, prefix):
    """The conversation list, its rows' names and the open row's place (None until a row is
    selected); None when the list never came (checked)."""
    listed = wait_until(lambda: _list_command_list(frame), 60)
    if not check(listed is not None, f"{prefix}: the conversation list"):
        return None
    labels = [row.name for row in rows_of(listed)]
    start = wait_until(lambda: selected_place(listed) is not None, 60) and selected_place(listed)
    return listed, labels, start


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
        found = _list_command_rows(frame, "list-command")
        if found is None:
            return
        listed, labels, start = found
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



# Pauses between Down and Trim to Fit's keys: while the row reached waits to open, while its
# page is read and rendered, and once it has come.
LIST_TRIM_PAUSES = (0.15, 0.4, 0.7, 1.0, 1.2)


def check_list_trim():
    env, index = long_home("list-trim", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    with running(env, "list-trim") as (app, frame, wid):
        if frame is None:
            return
        found = _list_command_rows(frame, "list-trim")
        if found is None:
            return
        listed, labels, start = found
        if not check(start is not None and start < index and len(labels) > index,
                     f"list-trim: the long conversation is listed below the open one (row {start} of {len(labels)})"):
            return
        with FocusEvents():
            focus_window(wid)
            check(take_keyboard(listed), "list-trim: the list has the keyboard")
            # To the row above the long conversation, and let it open.
            for _ in range(index - 1 - start):
                send_keys("Down")
            check(wait_until(lambda: title_names_row(frame.name, labels[index - 1]), 60),
                  "list-trim: the row above the long conversation opens")
            time.sleep(1.0)
            trimmed = 0
            for pause in LIST_TRIM_PAUSES:
                take_keyboard(listed)
                send_keys("Down")
                time.sleep(pause)
                send_keys("ctrl+alt+shift+t")
                reached = wait_until(lambda: title_names_row(frame.name, labels[index]), 60)
                fits = fit_reads(frame, "Fits in one ChatGPT message.")
                if check(reached and fits, f"list-trim: Trim to Fit {pause} s after Down trims the row reached "
                                           f"({fit_sentence(frame)!r})"):
                    trimmed += 1
                # Back up; the long conversation opens again with its whole range.
                take_keyboard(listed)
                send_keys("Up")
                wait_until(lambda: title_names_row(frame.name, labels[index - 1]), 60)
                time.sleep(1.0)
            check(trimmed == len(LIST_TRIM_PAUSES), f"list-trim: {trimmed} of {len(LIST_TRIM_PAUSES)} trims done")


def _list_find_field(frame):
    return find_matching(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT
                         and is_showing(n))


def check_list_copy_find():
    env = make_home("list-copy-find", database=generated(3000, "home-3000.db"))
    with running(env, "list-copy-find") as (app, frame, wid):
        if frame is None:
            return
        found = _list_command_rows(frame, "list-copy-find")
        if found is None:
            return
        listed, labels, start = found
        if not check(start is not None and len(labels) > start + LIST_COMMAND_RUNS,
                     f"list-copy-find: the list holds its rows ({len(labels)} rows, row {start})"):
            return
        with FocusEvents():
            focus_window(wid)
            check(take_keyboard(listed), "list-copy-find: the list has the keyboard")
            wait_until(lambda: title_names_row(frame.name, labels[start]), 60)
            time.sleep(1.0)
            right = 0
            for run in range(LIST_COMMAND_RUNS):
                at = start + run
                take_keyboard(listed)
                wait_until(lambda: _list_find_field(frame) is None, 10)
                # Down, Copy and Find 12 ms apart.
                copied = _list_command_copy(frame, "Down", "ctrl+shift+c", "ctrl+f")
                reached = wait_until(lambda: title_names_row(frame.name, labels[at + 1]), 60)
                found = wait_until(lambda: _list_find_field(frame), 60)
                # Find has the keyboard; Escape gives the page back, then the list.
                send_keys("Escape")
                take_keyboard(listed)
                own = _list_command_copy(frame, "ctrl+shift+c")
                if check(copied is not None and reached and found is not None and copied == own,
                         f"list-copy-find: run {run + 1}: Down, Copy, Find copy the row reached and open Find "
                         f"({labels[at + 1][:40]!r}; find {found is not None})"):
                    right += 1
            check(right == LIST_COMMAND_RUNS, f"list-copy-find: {right} of {LIST_COMMAND_RUNS} runs")


GROUPS = {"list-command": check_list_command, "list-trim": check_list_trim, "list-copy-find": check_list_copy_find}

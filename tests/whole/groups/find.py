"""Find in the transcript, by keyboard: Ctrl+F opens the bar with focus in its field, typing
finds with a counter, Return and Shift+Return step with wrap-around, a word found nowhere
reads "No matches", and Escape closes the bar and gives focus back to the transcript."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


def find_counter(frame, timeout=10):
    node = on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_LABEL and
                        (re.fullmatch(r"\d+ of \d+", n.name or "") or n.name == "No matches"), timeout)
    return node.name if node is not None else None


def counter_reads(frame, pattern, timeout=10):
    return wait_until(lambda: (lambda text: text if text and re.fullmatch(pattern, text) else None)(
        find_counter(frame, 1)), timeout, 0.2)


def check_find():
    env = make_home("find", database=generated(3000, "home-3000.db"))
    with running(env, "find") as (app, frame, wid):
        if frame is None:
            return
        view = on_screen(frame, lambda n: n.name == "Transcript, reading view", 60)
        if not check(view is not None, "find: the transcript is on screen"):
            return
        word = wait_until(lambda: common_word(view), 60, 0.5)
        if not check(word is not None, "find: the transcript has a word to find"):
            return

        press_keys(wid, "ctrl+f")
        field = on_screen(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT)
        if not check(field is not None, "find: Ctrl+F shows the find bar"):
            return
        check(wait_until(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 60),
              "find: its field has keyboard focus")

        typed = type_into(wid, field, word, delay=40)
        check(typed == word, f"find: the field reads the typed word ({typed!r})")
        first = counter_reads(frame, r"1 of (\d+)", 15)
        if not check(first is not None, f"find: typing \"{word}\" shows the first match's position ({find_counter(frame, 1)})"):
            return
        total = int(first.split(" of ")[1])
        check(total >= 2, f"find: every occurrence counts ({first})")
        press_keys(wid, "Return")
        check(counter_reads(frame, rf"2 of {total}") is not None, f"find: Return moves to the next ({find_counter(frame, 1)})")
        press_keys(wid, "shift+Return")
        press_keys(wid, "shift+Return")
        check(counter_reads(frame, rf"{total} of {total}") is not None,
              f"find: Shift+Return steps back past the first to the last ({find_counter(frame, 1)})")
        press_keys(wid, "Return")
        check(counter_reads(frame, rf"1 of {total}") is not None, f"find: past the last comes the first ({find_counter(frame, 1)})")
        def selected_word():
            """The transcript's selection as (start, end) when it is the word, else None. A step
            of Find selects its match before the counter shows the step, so once the counter
            reads a position the selection is that match's."""
            try:
                text = view.queryText()
                if text.getNSelections() < 1:
                    return None
                begin, finish = text.getSelection(0)
                return (begin, finish) if text.getText(begin, finish).lower() == word.lower() else None
            except Exception:  # noqa: BLE001  (the view was replaced while read)
                return None
        # The transcript's header lines and its speakers' labels are searched but not shown on
        # the reading page: step on to a match in a message.
        at, selected = 1, selected_word()
        while selected is None and at < total:
            press_keys(wid, "Return")
            at += 1
            if counter_reads(frame, rf"{at} of {total}", 60) is None:
                break
            selected = selected_word()
        if not check(selected is not None, f"find: the current match is selected in the transcript ({at} of {total})"):
            return
        press_keys(wid, "ctrl+g")
        moved = counter_reads(frame, rf"{at + 1} of {total}", 60) is not None
        following = selected_word()
        check(moved and following is not None and following != selected,
              f"find: Ctrl+G steps on and selects the next match ({find_counter(frame, 1)}, {selected} then {following})")
        # The counter, and the window's announcement that screen readers speak: the position
        # and the line of the match.
        position = find_counter(frame, 1)
        spoken = wait_until(lambda: find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_NOTIFICATION and
                                                  is_showing(n) and (n.name or "").startswith(position + ", ") and
                                                  word in n.name.lower(), limit=20), 60)
        check(spoken is not None, f"find: the position is also announced with the match's line ({position})")

        typed = type_into(wid, field, "zqxjzqxj", delay=40, select_all=True)
        check(typed == "zqxjzqxj", f"find: the word typed over the last one replaces it ({typed!r})")
        check(counter_reads(frame, r"No matches") is not None, f"find: a word found nowhere ({find_counter(frame, 1)})")

        press_keys(wid, "Escape")
        gone = wait_until(lambda: on_screen(frame, lambda n: n.name == "Find in transcript", 0.5) is None, 60)
        check(gone, "find: Escape closes the bar")
        check(wait_until(lambda: view.getState().contains(pyatspi.STATE_FOCUSED), 60),
              "find: and the transcript has keyboard focus again")
        press_keys(wid, "ctrl+f")
        field = on_screen(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT)
        check(field is not None and field.queryText().getText(0, -1) == "zqxjzqxj",
              "find: reopening keeps the query")

        # A message hit of the sidebar's search opens its conversation with find seeded by the
        # query the hit was found with: wait for the whole word's results before picking.
        press_keys(wid, "Escape")
        search = find_matching(frame, lambda n: n.name == "Search names and messages")
        if not check(search is not None, "find: the sidebar's search field is in the tree"):
            return
        typed = type_into(wid, search, "dinner", delay=40)
        check(typed == "dinner", f"find: the sidebar's search field reads the typed word ({typed!r})")
        conversations = find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)

        hit = wait_until(lambda: conversations and search.queryText().getText(0, -1) == "dinner"
                         and settled_message_hit(conversations, "dinner"), 60)
        if not check(hit is not None, "find: the sidebar lists a message hit of another conversation"):
            return
        click(hit)
        seeded = wait_until(lambda: (lambda f: f if f and f.queryText().getText(0, -1) == "dinner" else None)(
            on_screen(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT, 1)), 60)
        check(seeded is not None, "find: opening a message hit opens find with its query")
        check(counter_reads(frame, r"\d+ of \d+", 60) is not None,
              f"find: and finds it in the opened conversation ({find_counter(frame, 1)})")


GROUPS = {"find": check_find}

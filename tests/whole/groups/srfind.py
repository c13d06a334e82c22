"""Find and Quick Copy as a blind user meets them, with GNOME's screen reader (Orca) listening:
Ctrl+F is heard as the find field; every match Find moves to is heard with its position and
its line, the first one once (and never the transcript's selection moving with it, nor a
fragment of the word typed), and the transcript's caret and selection go with it, so that
after Escape the arrow keys read on from the match."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


def check_find_spoken():
    env = make_home("sr-find", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("sr-find", env)
    try:
        if orca is None:
            return
        # The generated home's longer conversation, whose messages repeat words a few times. A
        # list still settling as the page comes may move the row from under the pointer: the
        # user clicks it again.
        opened = any(open_row(frame, LONG_INDEX) for _ in range(3))
        if not check(opened, f"sr find: the longer conversation opens ({list_row_name(frame, LONG_INDEX)!r}; "
                             f"the window reads {(ready_frame(5) or frame).name!r})"):
            return
        frame = ready_frame()
        view = transcript(frame)
        word = view and wait_until(lambda: word_found_a_few_times(view), 60, 0.5)
        if not check(bool(word), "sr find: the transcript has a word found a few times"):
            return
        view.queryComponent().grabFocus()
        if not check(wait_until(lambda: is_focused(view), 60), "sr find: the transcript takes the keyboard"):
            return
        press_keys(wid, "ctrl+Home")
        wait_until(lambda: view.queryText().caretOffset == 0, 60)

        # Ctrl+F: the keyboard moves into the find field, and the reader says so.
        orca_caught_up(orca, "sr find")
        since = orca.mark()
        press_keys(wid, "ctrl+f")
        field = on_screen(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT)
        if not check(field is not None and wait_until(lambda: is_focused(field), 60),
                     "sr find: Ctrl+F puts the keyboard in the find field"):
            return
        heard = orca.wait_spoken(r"^(?!notification ).*Find in transcript", since)
        check(heard is not None, f"sr find: Orca names the find field as Ctrl+F moves into it "
                                 f"(heard {orca.spoken_since(since)[-4:]})")

        # Every match, one after the other: its position and its line are heard, and the
        # transcript's caret and selection stand on it.
        orca_caught_up(orca, "sr find")
        since = orca.mark()
        subprocess.run(["xdotool", "type", "--delay", "40", word], check=True)
        first = spoken(orca, r"^notification 1 of \d+, ", since, f"sr find: finding {word!r} speaks the first "
                                                                      f"match's position and line")
        if first is None:
            return
        # The transcript's selection follows the matches while the keyboard types: none of it
        # is read as text selected or unselected, nor as the fragment of the word it reached.
        typed = orca.spoken_since(since)
        fragments = [said for said in typed if "selected" in said
                     or (len(said.rstrip(".").strip()) >= 2 and word.lower().startswith(said.rstrip(".").strip().lower()))]
        check(not fragments, f"sr find: typing {word!r} reads no selection of the transcript ({fragments})")
        # Said once: nothing says the first match again once the word is typed.
        orca_heard_everything(orca, field, "sr find: the word typed")
        again = [said for said in orca.spoken_since(since) if said.startswith("notification 1 of ")]
        check(len(again) == 1, f"sr find: typing {word!r} speaks the first match once ({again})")
        total = int(re.match(r"^notification 1 of (\d+), ", first).group(1))
        check(3 <= total <= 12, f"sr find: {word!r} is found a few times ({total})")
        on_page = []
        for index in range(1, total + 1):
            if index > 1:
                since = orca.mark()
                press_keys(wid, "Return")
                heard = spoken(orca, rf"^notification {index} of {total}, ", since,
                                    f"sr find: Return speaks match {index} of {total} with its line")
                selections = [said for said in orca.spoken_since(since) if "selected" in said]
                check(not selections, f"sr find: Return to match {index} reads no selection of the transcript "
                                      f"({selections})")
            else:
                heard = first
            if heard is None:
                continue
            line = heard.split(", ", 1)[1]
            check(word in line.lower(), f"sr find: the line heard for match {index} holds {word!r} ({line[:80]!r})")
            # The transcript's header lines are searched but not shown on the reading page.
            if line.startswith("#"):
                continue
            placed = wait_until(lambda: caret_on_match(view, word), 60)
            if check(placed is not None and placed[:2] not in on_page,
                     f"sr find: match {index} is selected in the transcript with the caret at its end "
                     f"({transcript_selection(view)}; before {on_page})"):
                on_page.append(placed[:2])
                shown_line = view.queryText().getTextAtOffset(placed[0], pyatspi.TEXT_BOUNDARY_LINE_START)[0]
                longest = max(re.findall(r"[A-Za-z0-9]{2,}", shown_line) or [word], key=len)
                check(longest.lower() in line.lower(), f"sr find: the line heard is the line of the match on the "
                                                       f"page ({line[:60]!r}; on the page {shown_line.strip()[:60]!r})")
        if not check(len(on_page) >= 2, f"sr find: at least two matches stand on the reading page ({on_page})"):
            return

        # Escape: the keyboard goes back to the transcript at the last match, and Down reads on
        # from there.
        last_start, last_end = on_page[-1]
        orca_caught_up(orca, "sr find")
        press_keys(wid, "Escape")
        check(wait_until(lambda: is_focused(view), 60), "sr find: Escape gives the transcript the keyboard")
        orca_caught_up(orca, "sr find")
        check(view.queryText().caretOffset == last_end,
              f"sr find: after Escape the caret stands at the match ({view.queryText().caretOffset}, "
              f"the match ends at {last_end})")
        text = view.queryText()
        _, _, match_line_end = text.getTextAtOffset(last_start, pyatspi.TEXT_BOUNDARY_LINE_START)
        since = orca.mark()
        press_keys(wid, "Down")
        moved = wait_until(lambda: view.queryText().caretOffset != last_end, 60)
        line, line_start, _ = view.queryText().getTextAtOffset(view.queryText().caretOffset,
                                                                     pyatspi.TEXT_BOUNDARY_LINE_START)
        check(moved and line_start == match_line_end,
              f"sr find: Down goes to the line after the match's ({line_start}, the match's line ends at "
              f"{match_line_end})")
        check(heard_line(orca, since, line), f"sr find: Orca reads the line after the match "
                                                  f"({line.strip()[:50]!r}; heard {orca.spoken_since(since)[-3:]})")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def _matches_heard(orca, since):
    """What Orca said of matches since `since`: its lines "notification N of M, …"."""
    return [line for line in orca.spoken_since(since) if re.match(r"^notification \d+ of \d+", line)]


def _type_heard_once(orca, frame, field, word, since, how):
    """Types `word` into the find field that has the keyboard: Orca says its first match once,
    and no match of another word, nor a fragment of it."""
    subprocess.run(["xdotool", "type", "--delay", "40", word], check=True)
    wait_until(lambda: field_text(field) == word, 60)
    heard = spoken(orca, r"^notification 1 of \d+, ", since, f"sr find down: {how}, typing {word!r} speaks its match")
    orca_heard_everything(orca, field, f"sr find down: {how}")
    matches = _matches_heard(orca, since)
    firsts = [line for line in matches if line.startswith("notification 1 of ")]
    others = [line for line in matches if word not in line.lower()]
    check(heard is not None and len(firsts) == 1 and not others,
          f"sr find down: {how}, {word!r} is heard once, as its own match ({matches})")
    fragments = [line for line in orca.spoken_since(since)
                 if 2 <= len(line.rstrip(".").strip()) < len(word) and word.startswith(line.rstrip(".").strip().lower())]
    check(not fragments, f"sr find down: {how}, typing {word!r} reads no part of it ({fragments})")


def check_find_after_down_spoken():
    """Ctrl+F pressed right after Down in the list, before the page of the row reached is there:
    Find opens on that page, and the word typed is heard once, as its match. At rest, and after
    Find was closed and opened again for another word, the same: one notice, of the word typed."""
    env = make_home("sr-find-down", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("sr-find-down", env)
    try:
        if orca is None:
            return
        # A word of the longer conversation, read from its page; then the row above it opens.
        opened = any(open_row(frame, LONG_INDEX) for _ in range(3))
        view = transcript(ready_frame()) if opened else None
        word = view and wait_until(lambda: word_found_a_few_times(view), 60, 0.5)
        if not check(bool(word), "sr find down: the longer conversation has a word found a few times"):
            return
        if not check(any(open_row(frame, LONG_INDEX - 1) for _ in range(3)), "sr find down: the row above it opens"):
            return
        frame = ready_frame()
        listed = find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)
        if not check(listed is not None and take_keyboard(listed), "sr find down: the list takes the keyboard"):
            return
        orca_heard_everything(orca, listed, "sr find down: in the list")

        since = orca.mark()
        subprocess.run(["xdotool", "key", "Down", "ctrl+f"], check=True)
        field = on_screen(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT)
        if not check(field is not None and wait_until(lambda: is_focused(field), 60),
                     f"sr find down: Ctrl+F right after Down puts the keyboard in the find field ({focus_said(frame)})"):
            return
        check(wait_until(lambda: title_names_row(ready_frame().name, list_row_name(frame, LONG_INDEX) or "?"), 60),
              f"sr find down: Find is on the page of the row Down reached ({ready_frame().name!r})")
        orca.wait_spoken(r"Find in transcript", since)
        _type_heard_once(orca, frame, field, word, since, "right after Down")

        # Closed and opened again, the field holds the last word, selected: another word typed
        # over it is heard, and the last one's match is not heard again.
        view = transcript(ready_frame())
        counts = message_word_counts(view, 4) if view is not None else {}
        other = next((w for w, n in sorted(counts.items()) if 2 <= n <= 10 and word not in w and w not in word), None)
        if not check(bool(other), "sr find down: the page has another word found a few times"):
            return
        press_keys(wid, "Escape")
        check(wait_until(lambda: is_focused(view), 60), "sr find down: Escape gives the text the keyboard")
        orca_heard_everything(orca, view, "sr find down: after Escape")
        since = orca.mark()
        press_keys(wid, "ctrl+f")
        field = on_screen(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT)
        if not check(field is not None and wait_until(lambda: is_focused(field), 60),
                     f"sr find down: Ctrl+F again puts the keyboard in the field ({focus_said(frame)})"):
            return
        orca.wait_spoken(r"Find in transcript", since)
        _type_heard_once(orca, frame, field, other, since, "opened again")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srfind": check_find_spoken, "srfind-down": check_find_after_down_spoken}

"""The conversation list as a blind user walks it, with GNOME's screen reader (Orca) listening:
Tab brings the keyboard to the list, and every row that Down, Up, End and Home reach, pressed a
key a second, is spoken, Home landing on the first row as End on the last. The row the keys stop
on opens once the list rests, and the page that opens tells screen readers of no name or
description change of a control off screen, and of none that says again what it last said."""

from steps import *  # noqa: F401,F403  (the shared steps)

import contextlib
import re
import time

# The user's pace: a key a second.
SRLIST_PACE = 1.0
# The walk from the open row: (key, where it goes) with "first", "last" or a step of rows. It
# ends with Home, so that where the walk ends says where Home lands.
SRLIST_WALK = (("Down", 1), ("Down", 1), ("Down", 1), ("Down", 1), ("Down", 1), ("Up", -1), ("Up", -1),
               ("End", "last"), ("Up", -1), ("Home", "first"))


class _SrlistChanges:
    """Every name and description change the application tells AT-SPI clients while listening:
    (kind, source, the text told, whether the source was showing when read)."""

    KINDS = ("object:property-change:accessible-name", "object:property-change:accessible-description")

    def __init__(self):
        self.told = []

    def _heard(self, event):
        # Qt's bridge sends the control itself with the notice, not its new text: the text is
        # the control's own, read past the client's cache as the notice comes.
        kind = "name" if event.type.endswith("accessible-name") else "description"
        try:
            source = event.source
            showing = source.getState().contains(pyatspi.STATE_SHOWING)
            path = source.path
            text = source.name if kind == "name" else description_now(source)
            said = node_said(source)
        except Exception:  # noqa: BLE001  (gone while read)
            return
        self.told.append((kind, path, text, showing, said))

    def __enter__(self):
        for kind in self.KINDS:
            pyatspi.Registry.registerEventListener(self._heard, kind)
        return self

    def __exit__(self, *_):
        for kind in self.KINDS:
            pyatspi.Registry.deregisterEventListener(self._heard, kind)

    def since(self, at):
        pump()
        return self.told[at:]

    def mark(self):
        pump()
        return len(self.told)


def _srlist_faults(told):
    """The changes of one selection that should not have been sent: those of controls off
    screen, and those that repeat the text their control last told."""
    faults = []
    last = {}
    for kind, path, text, showing, said in told:
        if not showing:
            faults.append(f"hidden {kind} of {said}: {text!r}")
        elif last.get((kind, path)) == text:
            faults.append(f"unchanged {kind} of {said}: {text!r}")
        last[(kind, path)] = text
    return faults


@contextlib.contextmanager
def _srlist_started(name):
    """The application on a home of its own, Orca listening, for a `with` block: (frame, wid,
    orca, the conversation list, the sidebar's search field); None when the page or Orca did
    not come, or the list or the field is missing (checked). Orca and the application are
    stopped at its end."""
    env = make_home(name, database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca(name, env)
    try:
        if orca is None:
            yield None
            return
        listed = wait_until(lambda: find_matching(frame, lambda n: n.name == "Conversations"
                                                  and n.getRole() == pyatspi.ROLE_LIST), 60)
        field = find_matching(frame, lambda n: n.name == "Search names and messages")
        if not check(listed is not None and field is not None, f"{name}: the list and the search field"):
            yield None
            return
        yield frame, wid, orca, listed, field
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def _srlist_in_order(spoken, labels):
    """The labels that are not among the utterances in their order: each is looked for after
    the one found for the label before it."""
    missing, at = [], 0
    for label in labels:
        wanted = re.compile(re.escape(label))
        found = next((i for i in range(at, len(spoken)) if wanted.search(spoken[i])), None)
        if found is None:
            missing.append(label)
        else:
            at = found + 1
    return missing


def check_list_walk_spoken():
    with _srlist_started("sr-list") as started:
        if started is None:
            return
        frame, wid, orca, listed, field = started
        labels = [row.name for row in rows_of(listed)]
        start = wait_until(lambda: selected_place(listed) is not None, 60) and selected_place(listed)
        if not check(len(labels) > 8 and all(labels) and start is not None,
                     f"sr-list: the list holds its rows and the open one ({len(labels)} rows, row {start} open)"):
            return
        # From the search field, Tab goes on until the list has the keyboard.
        field.queryComponent().grabFocus()
        wait_until(lambda: is_focused(field), 60)
        for _ in range(6):
            press_keys(wid, "Tab")
            if wait_until(lambda: is_focused(listed), 10):
                break
        if not check(is_focused(listed), f"sr-list: Tab brings the keyboard to the list ({focus_said(frame)})"):
            return
        orca_caught_up(orca, "sr-list")

        since = orca.mark()
        at, reached = start, []
        for key, move in SRLIST_WALK:
            at = {"first": 0, "last": len(labels) - 1}.get(move, at + move if isinstance(move, int) else at)
            at = max(0, min(len(labels) - 1, at))
            reached.append(labels[at])
            send_keys(key)
            # The next key comes a second later, whatever the application and Orca are doing.
            pause_end = time.monotonic() + SRLIST_PACE
            while time.monotonic() < pause_end:
                pump()
                time.sleep(0.05)
        landed = wait_until(lambda: selected_place(listed) == 0, 60)
        check(landed, f"sr-list: Home moves to the first row as End moves to the last (on row {selected_place(listed)})")
        orca_caught_up(orca, "sr-list")
        spoken = orca.spoken_since(since)
        missing = _srlist_in_order(spoken, reached)
        check(not missing, f"sr-list: every row the keys reach, a key a second, is spoken, in order ({len(missing)} "
                           f"of {len(reached)} not: {missing[:4]}; heard {spoken[-10:]})")

        # The walk ended on the open conversation's row. Down, and the row reached opens once
        # the list rests: its page tells readers of no change they should not hear.
        with _SrlistChanges() as changes:
            told_since = changes.mark()
            send_keys("Down")
            opened = wait_until(lambda: title_names_row(frame.name, labels[1]), 60)
            check(opened, f"sr-list: the row the keys stop on opens ({frame.name!r} for {labels[1]!r})")
            orca_caught_up(orca, "sr-list")
            pump()
            faults = _srlist_faults(changes.since(told_since))
            check(not faults, f"sr-list: opening the row tells screen readers no change of a control off screen "
                              f"and none that repeats itself ({len(faults)}: {faults[:6]})")


# A word of names (rows matched by name) and one of message texts only (rows matched by a message).
SRSEARCH_NAME_WORD = "Ben"
SRSEARCH_MESSAGE_WORD = "dinner"


def _srsearch_counts(spoken):
    """The counts Orca said of the conversations a search found: "N conversations"."""
    return [line for line in spoken if re.search(r"\b\d+ conversations?\b", line)]


def check_search_spoken():
    """Typing in the sidebar's search field, Orca listening: once the list settles, Orca says how
    many conversations match, and nothing more while the count holds. Tab back into the field
    says the field first. A message match the keys rest on shows its match in Find and leaves
    the keyboard in the list: the next Down reaches the next row."""
    with _srlist_started("sr-search") as started:
        if started is None:
            return
        frame, wid, orca, listed, field = started
        if not check(messages_indexed(frame, 300), "sr-search: the messages are indexed for search"):
            return
        whole = len(rows_of(listed))
        # Tab from the control before the empty search field (the action bar's last) into
        # the field: Orca says the field, not only the key.
        orca_caught_up(orca, "sr-search")

        since = orca.mark()
        typed = type_into(wid, field, SRSEARCH_NAME_WORD)
        check(typed == SRSEARCH_NAME_WORD, f"sr-search: {SRSEARCH_NAME_WORD!r} is typed ({typed!r})")

        def narrowed():
            rows = rows_of(listed)
            return len(rows) if rows and len(rows) < whole and all(rows) else None
        count = wait_until(narrowed, 60)
        said = orca.wait_spoken(r"\b\d+ conversations?\b", since, 60)
        count = narrowed() or count
        words = f"{count} conversation{'s' if count != 1 else ''}"
        check(said is not None and count is not None and re.search(rf"\b{words}\b", said) is not None,
              f"sr-search: Orca says how many conversations match ({said!r} for {count} rows; heard "
              f"{orca.spoken_since(since)[-6:]})")

        # A space more keeps the same matches: nothing new is said of them.
        since = orca.mark()
        send_keys("space")
        wait_until(lambda: field_text(field) == SRSEARCH_NAME_WORD + " ", 60)
        orca_heard_everything(orca, field, "sr-search")
        time.sleep(1.0)
        orca_heard_everything(orca, field, "sr-search")
        check(not _srsearch_counts(orca.spoken_since(since)),
              f"sr-search: the same count is not said again ({orca.spoken_since(since)[-6:]})")

        # Tab from the control before the search field (the action bar's last) back into the
        # field, which holds the search: Orca says the field, not only the key.
        check(take_keyboard(field), "sr-search: the search field has the keyboard")
        orca_caught_up(orca, "sr-search")
        since = orca.mark()
        send_keys("shift+Tab")
        before = wait_until(lambda: (lambda node: node if node is not None and not is_focused(field) else None)(
            focused_node(frame)), 60)
        name = before.name if before is not None else None
        check(bool(name) and orca.wait_spoken(re.escape(name), since, 30) is not None,
              f"sr-search: Shift+Tab leaves the search field for {node_said(before)}, and Orca says it")
        orca_caught_up(orca, "sr-search")
        since = orca.mark()
        send_keys("Tab")
        check(wait_until(lambda: is_focused(field), 60), f"sr-search: Tab comes back into the search field "
                                                         f"({focus_said(frame)})")
        heard = orca.wait_spoken("Search names and messages", since, 30)
        orca_heard_everything(orca, field, "sr-search")
        # The key's echo aside, the field is what Orca says first: what it hears of the field's
        # selection before its focus it says as a change of the field it was on.
        lines = [line for line in orca.spoken_since(since) if line.strip().lower() != "tab"]
        check(heard is not None and lines and lines[0].startswith("Search names and messages"),
              f"sr-search: Tab from {node_said(before)} into the search field says the field first "
              f"(heard {orca.spoken_since(since)[:6]})")

        # Escape clears the field, and Orca says so with the whole list's count.
        orca_caught_up(orca, "sr-search")
        since = orca.mark()
        send_keys("Escape")
        check(wait_until(lambda: field_text(field) == "", 60), "sr-search: Escape clears the search field")
        spoken(orca, r"^notification Search cleared, \d+ conversations?\.?$", since,
               "sr-search: clearing the field is heard with the whole list's count")

        # Down in the field goes to the list's first row, which Orca says.
        orca_heard_everything(orca, field, "sr-search")
        first = rows_of(listed)[0] if rows_of(listed) else None
        since = orca.mark()
        send_keys("Down")
        reached = wait_until(lambda: is_focused(listed) or (first is not None and is_focused(first)), 60)
        check(reached and first is not None, f"sr-search: Down in the field gives the list the keyboard "
                                             f"({focus_said(frame)})")
        if first is not None and first.name:
            spoken(orca, re.escape(first.name.split(",")[0]), since,
                   f"sr-search: Down in the field reaches the first row, and Orca says it ({first.name[:40]!r})")

        # Rows found by a message: rest on the second; the keyboard stays in the list.
        typed = type_into(wid, field, SRSEARCH_MESSAGE_WORD, select_all=True)
        check(typed == SRSEARCH_MESSAGE_WORD, f"sr-search: {SRSEARCH_MESSAGE_WORD!r} is typed ({typed!r})")
        matched = wait_until(lambda: (lambda rows: rows if len(rows) > 2 and all(rows)
                                      and all(SRSEARCH_MESSAGE_WORD in (r.name or "").lower() for r in rows[:3])
                                      else None)(rows_of(listed)), 60)
        if not check(matched is not None, f"sr-search: rows found by their messages ({len(rows_of(listed))})"):
            return
        with FocusEvents() as focus:
            check(take_keyboard(listed), "sr-search: the list has the keyboard")
            orca_caught_up(orca, "sr-search")
            rested = orca.mark()
            second = focus.after_key("Down")
            # Once the list has rested, the conversation opens and Find shows its match.
            shown = wait_until(lambda: find_matching(frame, lambda n: n.name == "Find in transcript"
                                                     and is_showing(n), limit=18), 60)
            check(shown is not None, "sr-search: the rested row opens with Find showing its match")
            orca_heard_everything(orca, listed, "sr-search")
            # What Find shows is not read over the row the user rests on.
            over = [line for line in orca.spoken_since(rested)
                    if re.match(r"^notification \d+ of \d+", line) or "selected" in line]
            check(not over, f"sr-search: the rested row is not talked over by Find's match ({over})")
            stays = is_focused(listed) or (second is not None and is_focused(second))
            third = focus.after_key("Down")
            check(stays and third is not None and is_inside(third, listed),
                  f"sr-search: the keyboard stays in the list, and Down reaches the next row "
                  f"({node_said(second)} then {node_said(third)}; {focus_said(frame)})")

        # Down in the field that holds the search, its first row not the open conversation's:
        # Orca says that row, which opens once the list rests.
        check(take_keyboard(field), "sr-search: the search field takes the keyboard back")
        orca_heard_everything(orca, field, "sr-search")
        first = rows_of(listed)[0] if rows_of(listed) else None
        if not check(first is not None and first.name and not title_names_row(frame.name, first.name),
                     f"sr-search: the first row found is not the open conversation ({node_said(first)})"):
            return
        since = orca.mark()
        send_keys("Down")
        spoken(orca, re.escape(first.name.split(",")[0]), since,
               f"sr-search: Down in the field holding a search says its first row ({first.name[:40]!r})")
        check(wait_until(lambda: title_names_row(frame.name, first.name), 60),
              f"sr-search: the first row opens once the list rests ({frame.name!r})")



GROUPS = {"sr-list": check_list_walk_spoken, "sr-search": check_search_spoken}

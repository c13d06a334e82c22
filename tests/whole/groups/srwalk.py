"""A blind user's whole road in one unbroken walk, with GNOME's screen reader (Orca) listening
and only the keyboard: from the very first start, the welcome and its steps, the terms and
the tour, to the conversation list walked row by row, a conversation opened and its controls
chosen, Find, Copy, the Export menu and Quick Copy, and back in the main window where the
user was. Every step is judged by what Orca says and by where the keyboard is."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


PREFIX = "srwalk"


def _role(role, name=None):
    """A test of a node: of `role`, and named `name` (a string or a test of the name) when given."""
    def test(node):
        if node.getRole() != role:
            return False
        return name is None or (name(node.name or "") if callable(name) else node.name == name)
    return test


def _pressed(orca, frame, keys, lands, heard, what):
    """Presses `keys` once Orca has caught up, and checks that the keyboard lands on a node that
    `lands` accepts and that Orca then says what `heard` matches (a pattern, or a function of
    the node that gives one). The node, or None."""
    orca_caught_up(orca, f"{PREFIX}: before {what}")
    since = orca.mark()
    send_keys(keys)
    node = focused_when(frame, lands)
    if not check(node is not None, f"{PREFIX}: {what}: {keys} takes the keyboard there ({focus_said(frame)})"):
        return None
    pattern = heard(node) if callable(heard) else heard
    if spoken(orca, pattern, since, f"{PREFIX}: {what}: Orca says so") is None:
        return None
    return node


def _tabbed_to(orca, frame, test, what, keys="Tab", limit=30):
    """Presses `keys` (Tab) until the keyboard reaches a node `test` accepts, each key judged by
    its own focus event, and checks that Orca says that node's name. The node, or None."""
    orca_caught_up(orca, f"{PREFIX}: before {what}")
    passed = []
    node, since = None, orca.mark()
    with FocusEvents() as focus:
        for _ in range(limit):
            since = orca.mark()
            node = focus.after_key(keys)
            if node is None:
                break
            passed.append(node_said(node))
            try:
                if test(node):
                    break
            except Exception:  # noqa: BLE001  (gone while read)
                pass
            node = None
    if not check(node is not None, f"{PREFIX}: {what}: {keys} reaches it ({passed})"):
        return None
    if spoken(orca, re.escape(node.name), since, f"{PREFIX}: {what}: Orca says it as {keys} reaches it") is None:
        return None
    return node


def _welcome_to_tour(orca, frame, start_mark):
    """The first-run pages, from the welcome to the terms agreed; True when the tour's first
    card has the keyboard and is read."""
    if page_opens(orca, frame, start_mark, SETUP_WELCOME, _role(pyatspi.ROLE_PUSH_BUTTON, "Get Started"),
                  f"{PREFIX}: the welcome") is None:
        return False
    orca_caught_up(orca, f"{PREFIX}: the welcome")
    since = orca.mark()
    send_keys("Return")
    if page_opens(orca, frame, since, SETUP_ASK, _role(pyatspi.ROLE_RADIO_BUTTON, SETUP_CHOICES[0]),
                  f"{PREFIX}: the ask step") is None:
        return False
    # The arrow keys go to another answer, heard; space chooses it, heard as chosen.
    answer = _pressed(orca, frame, "Down", _role(pyatspi.ROLE_RADIO_BUTTON, SETUP_CHOICES[1]),
                      re.escape(SETUP_CHOICES[1]), "the ask step's second answer")
    if answer is None:
        return False
    orca_caught_up(orca, f"{PREFIX}: the ask step's second answer")
    since = orca.mark()
    send_keys("space")
    if not check(wait_until(lambda: answer.getState().contains(pyatspi.STATE_CHECKED), 60),
                 f"{PREFIX}: space chooses the answer the arrow reached"):
        return False
    spoken(orca, r"(?<!not )\bselected\b", since, f"{PREFIX}: the answer is heard chosen")
    # Return on the answer goes on, to the terms on their first box.
    orca_caught_up(orca, f"{PREFIX}: the ask step")
    since = orca.mark()
    send_keys("Return")
    box = page_opens(orca, frame, since, SETUP_TERMS,
                     _role(pyatspi.ROLE_CHECK_BOX, lambda name: name.startswith("I have read and agree")),
                     f"{PREFIX}: the terms")
    if box is None:
        return False
    # Space ticks each box, heard; Tab goes from the first to the second, then on to Agree.
    for number in (1, 2):
        if number == 2:
            box = _tabbed_to(orca, frame, _role(pyatspi.ROLE_CHECK_BOX, lambda name: name.startswith("I understand")),
                             "the terms' second box")
            if box is None:
                return False
        orca_caught_up(orca, f"{PREFIX}: the terms' box {number}")
        since = orca.mark()
        send_keys("space")
        if not check(wait_until(lambda: box.getState().contains(pyatspi.STATE_CHECKED), 60),
                     f"{PREFIX}: space ticks the terms' box {number}"):
            return False
        spoken(orca, r"\bchecked\b", since, f"{PREFIX}: the terms' box {number} is heard ticked")
    if _tabbed_to(orca, frame, _role(pyatspi.ROLE_PUSH_BUTTON, "Agree and Continue"), "the terms' Agree") is None:
        return False
    orca_caught_up(orca, f"{PREFIX}: before the terms' Agree")
    agreed = orca.mark()
    card = _pressed(orca, frame, "Return", lambda n: "Who, step 1 of 7." in (n.name or ""),
                    r"Here is how Ostrel works\. Who, step 1 of 7\.", "the tour's first card after the terms")
    if card is None:
        return False
    # The keyboard went from Agree straight to the card: nothing of the page behind the tour
    # (the conversation list) was read on the way.
    orca_heard_everything(orca, card, f"{PREFIX}: the tour's first card")
    heard = orca.spoken_since(agreed)
    first = next((i for i, line in enumerate(heard) if "Here is how Ostrel works" in line), len(heard))
    before = heard[:first]
    return check(first < len(heard) and not any("Conversations" in line for line in before),
                 f"{PREFIX}: between Agree and the card Orca says nothing of the list behind (heard {before})")


def _list_rows(listed):
    """The list's rows as read now (a row that went while read is None)."""
    rows = []
    for i in range(listed.childCount):
        try:
            rows.append(listed.getChildAtIndex(i).name)
        except Exception:  # noqa: BLE001  (gone while read)
            rows.append(None)
    return rows


def _selected_row(listed):
    """The place of the list's selected row, or None."""
    for i in range(listed.childCount):
        try:
            if listed.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED):
                return i
        except Exception:  # noqa: BLE001  (gone while read)
            pass
    return None


def _walk_list(orca, frame, listed):
    """Down, Up, End and Home through the list, each row reached heard before the next key, and
    Down on to the longer conversation, which opens; whether it did."""
    labels = _list_rows(listed)
    target = list_row(frame, LONG_INDEX)
    at = _selected_row(listed)
    if not check(len(labels) > 8 and all(labels) and target is not None and at is not None,
                 f"{PREFIX}: the list holds its rows and the open one ({len(labels)} rows, row {at} open)"):
        return False
    goal = labels.index(target.name)
    for key in ["Down", "Down", "Up", "End", "Home"] + ["Down"] * goal:
        at = {"Down": at + 1, "Up": at - 1, "End": len(labels) - 1, "Home": 0}[key]
        orca_caught_up(orca, f"{PREFIX}: the list, {key}")
        since = orca.mark()
        send_keys(key)
        moved = wait_until(lambda: _selected_row(listed) == at, 60)
        if not check(moved, f"{PREFIX}: the list: {key} reaches row {at + 1} (on row {_selected_row(listed)})"):
            return False
        if spoken(orca, re.escape(labels[at]), since, f"{PREFIX}: the list: {key} to row {at + 1} is heard "
                                                     f"({labels[at][:40]!r})") is None:
            return False
    name = labels[goal].split(", ")[0]
    return check(wait_until(lambda: (ready_frame(5) or frame).name.startswith(name), 60),
                 f"{PREFIX}: the row the keys stop on opens ({name!r}; the window reads {frame.name!r})")


def _chosen(orca, frame, keys, name, sentence, what):
    """Moves with `keys` (arrows) to the choice `name`, heard, and chooses it with space: heard
    as chosen, and then its new fit sentence `sentence` announced; whether all of it was."""
    for key in keys:
        if _pressed(orca, frame, key, lambda n: n.getRole() == pyatspi.ROLE_RADIO_BUTTON and n.name != "",
                    lambda n: rf"^{re.escape(n.name)}\b", f"{what}: {key}") is None:
            return False
    node = focused_when(frame, _role(pyatspi.ROLE_RADIO_BUTTON, name))
    if not check(node is not None, f"{PREFIX}: {what}: the arrows reach {name} ({focus_said(frame)})"):
        return False
    orca_caught_up(orca, f"{PREFIX}: {what}")
    since = orca.mark()
    send_keys("space")
    if not check(wait_until(lambda: node.getState().contains(pyatspi.STATE_CHECKED), 60),
                 f"{PREFIX}: {what}: space chooses {name}"):
        return False
    heard = orca.wait_spoken(r"^selected$", since)
    fit = orca.wait_spoken(said(sentence), since)
    orca_caught_up(orca, f"{PREFIX}: {what}")
    spoken_now = orca.spoken_since(since)
    check(heard is not None, f"{PREFIX}: {what}: {name} is heard chosen (heard {spoken_now[-6:]})")
    return check(fit is not None and spoken_now.index(heard) < spoken_now.index(fit),
                 f"{PREFIX}: {what}: then its new fit sentence, \u201c{sentence}\u201d (heard {spoken_now[-6:]})")


def _choose_on_page(orca, frame):
    """Tab from the list into the page: How much, Which AI and the plan, each chosen from the
    keyboard and heard; whether the walk got through them."""
    everything = _tabbed_to(orca, frame, _role(pyatspi.ROLE_RADIO_BUTTON, "Everything"), "How much")
    if everything is None:
        return False
    check(everything.getState().contains(pyatspi.STATE_CHECKED), f"{PREFIX}: How much starts on Everything, chosen")
    check(fit_sentence(frame) == "Too long to paste into ChatGPT.",
          f"{PREFIX}: everything is too long for ChatGPT Free ({fit_sentence(frame)!r})")
    if not _chosen(orca, frame, ("Right", "Right"), "Last month", "Fits in one ChatGPT message.", "How much"):
        return False
    if _tabbed_to(orca, frame, _role(pyatspi.ROLE_RADIO_BUTTON, "ChatGPT"), "Which AI") is None:
        return False
    if not _chosen(orca, frame, ("Right",), "Claude", "Fits in one Claude message.", "Which AI"):
        return False
    if not _chosen(orca, frame, ("Left",), "ChatGPT", "Fits in one ChatGPT message.", "Which AI, back"):
        return False
    plan = _tabbed_to(orca, frame, _role(pyatspi.ROLE_PUSH_BUTTON, "ChatGPT plan, Free"), "the plan")
    if plan is None:
        return False
    # Space opens the plan's menu on the plan chosen; Down and Return choose the next, and the
    # keyboard comes back to the button, which says the new plan.
    orca_caught_up(orca, f"{PREFIX}: the plan menu")
    since = orca.mark()
    send_keys("space")
    if spoken(orca, r"^Free\b.*\bchecked\b", since, f"{PREFIX}: space opens the plan menu on Free, heard") is None:
        return False
    since = orca.mark()
    send_keys("Down")
    if spoken(orca, r"^Plus\b", since, f"{PREFIX}: Down in the plan menu is heard on Plus") is None:
        return False
    return _pressed(orca, frame, "Return", _role(pyatspi.ROLE_PUSH_BUTTON, "ChatGPT plan, Plus"),
                    r"^ChatGPT plan, Plus\b", "Return in the plan menu chooses Plus") is not None


def _find(orca, frame):
    """Ctrl+F, a word typed and its matches heard, Escape back to the transcript at the match;
    the word once all of it went as heard, else None."""
    view = transcript(frame)
    word = view and wait_until(lambda: common_word(view), 60, 0.5)
    if not check(bool(word), f"{PREFIX}: the transcript has a word found more than once"):
        return None
    field = _pressed(orca, frame, "ctrl+f", _role(pyatspi.ROLE_TEXT, "Find in transcript"),
                     r"^(?!notification ).*Find in transcript", "Ctrl+F")
    if field is None:
        return None
    orca_caught_up(orca, f"{PREFIX}: Find")
    since = orca.mark()
    subprocess.run(["xdotool", "type", "--delay", "40", word], check=True)
    heard = spoken(orca, r"^notification 1 of \d+, ", since, f"{PREFIX}: finding {word!r} is heard with the first match")
    if heard is None:
        return None
    total = int(re.match(r"^notification 1 of (\d+), ", heard).group(1))
    # Return goes on to the next match, heard, until one on the reading page (the transcript's
    # header lines are searched but not shown there).
    for index in range(2, total + 1):
        since = orca.mark()
        send_keys("Return")
        heard = spoken(orca, rf"^notification {index} of {total}, ", since,
                       f"{PREFIX}: Return is heard with match {index} of {total}")
        if heard is None:
            return None
        if not heard.split(", ", 1)[1].startswith("#"):
            break
    if not check(total >= 2 and not heard.split(", ", 1)[1].startswith("#"),
                 f"{PREFIX}: Return reaches a match on the reading page ({heard!r})"):
        return None
    placed = wait_until(lambda: caret_on_match(view, word), 60)
    if not check(placed is not None, f"{PREFIX}: the match is selected in the transcript ({transcript_selection(view)})"):
        return None
    orca_caught_up(orca, f"{PREFIX}: Escape from Find")
    since = orca.mark()
    send_keys("Escape")
    back = focused_when(frame, lambda n: n == view)
    if not check(back is not None, f"{PREFIX}: Escape gives the transcript the keyboard ({focus_said(frame)})"):
        return None
    spoken(orca, r"^Transcript, reading view\b", since, f"{PREFIX}: Orca says the transcript has the keyboard")
    if not check(view.queryText().caretOffset == placed[1],
                 f"{PREFIX}: the caret stands at the match ({view.queryText().caretOffset}, the match ends at {placed[1]})"):
        return None
    return word


def _export_menu(orca, frame):
    """Tab to Export, space opens its menu on its first item, heard, and Escape brings the
    keyboard back to Export, heard; the button, or None."""
    export = _tabbed_to(orca, frame, _role(pyatspi.ROLE_PUSH_BUTTON, "Export"), "Export")
    if export is None:
        return None
    orca_caught_up(orca, f"{PREFIX}: the Export menu")
    since = orca.mark()
    send_keys("space")
    if spoken(orca, r"^(?!notification |space)\S", since, f"{PREFIX}: space opens the Export menu on an item, heard") is None:
        return None
    back = _pressed(orca, frame, "Escape", lambda n: n == export, r"^Export\b", "Escape from the Export menu")
    return back


def _quick_copy(orca, app, frame, wid, export):
    """Quick Copy by its key over the main window: a search typed and heard with its count,
    Down and Up heard, Return heard as copied, and the keyboard back on Export in the main
    window, heard."""
    orca_caught_up(orca, f"{PREFIX}: Quick Copy")
    send_keys("super+alt+l")
    panels = wait_until(lambda: quick_copy_windows(app.pid), 60)
    panel = wait_until(lambda: find_matching(ostrel_app(), lambda n: n.name == "Ostrel Quick Copy", limit=1), 60)
    if not check(bool(panels) and panel is not None, f"{PREFIX}: Meta+Alt+L opens Quick Copy"):
        return
    if not check(wait_until(lambda: focused_window() == panels[0], 60), f"{PREFIX}: the panel has the keyboard"):
        return
    field = focused_when(panel, _role(pyatspi.ROLE_TEXT, "Search names and messages"))
    if not check(field is not None, f"{PREFIX}: the panel's search line has the keyboard ({focus_said(panel)})"):
        return
    if not check(wait_until(lambda: quick_copy_highlighted(panel), 60), f"{PREFIX}: Quick Copy highlights a result"):
        return
    orca_caught_up(orca, f"{PREFIX}: Quick Copy")
    since = orca.mark()
    subprocess.run(["xdotool", "type", "--delay", "40", "Ben"], check=True)
    # On a loaded machine each letter may be searched and counted on its own: the count of the
    # whole word is the last one heard once the application and Orca have said all they had.
    wait_until(lambda: field.queryText().getText(0, -1) == "Ben", 60)
    counted = spoken(orca, r"^notification \d+ conversations?, ", since,
                     f"{PREFIX}: \"Ben\" typed in Quick Copy is heard with the number found")
    if counted is not None:
        orca_heard_everything(orca, field, f"{PREFIX}: Quick Copy")
        counted = ([line for line in orca.spoken_since(since) if re.match(r"^notification \d+ conversations?, ", line)]
                   or [counted])[-1]
    found = int(re.match(r"^notification (\d+)", counted).group(1)) if counted else 0
    if not check(found >= 2, f"{PREFIX}: \"Ben\" finds a few conversations ({counted!r})"):
        return
    for key in ("Down", "Up"):
        before = quick_copy_highlighted(panel)
        since = orca.mark()
        send_keys(key)
        now = wait_until(lambda: (lambda row: row if row and row != before else None)(quick_copy_highlighted(panel)), 60)
        if not check(now is not None, f"{PREFIX}: {key} moves Quick Copy's highlight"):
            return
        if spoken(orca, heard_row(now), since, f"{PREFIX}: {key} in Quick Copy is heard ({now[:40]!r})") is None:
            return
    before = clipboard()
    since = orca.mark()
    send_keys("Return")
    spoken(orca, said("Copied. Paste it into ChatGPT."), since, f"{PREFIX}: Return in Quick Copy is heard as copied")
    check(wait_until(lambda: clipboard() not in ("", before), 60), f"{PREFIX}: and its conversation is on the clipboard")
    check(wait_until(lambda: not quick_copy_windows(app.pid), 60), f"{PREFIX}: the copy closes Quick Copy")
    check(wait_until(lambda: focused_window() == wid, 60),
          f"{PREFIX}: the main window has the keyboard again ({focused_window()}, the window is {wid})")
    back = focused_when(frame, lambda n: n == export)
    check(back is not None, f"{PREFIX}: the keyboard is back on Export, where the user was ({focus_said(frame)})")
    heard = spoken(orca, r"^Export\b", since, f"{PREFIX}: Orca says where the keyboard is back")
    if heard is None or back is None:
        return
    # And the window, come back, announces nothing more: no copy or fit sentence said again.
    orca_heard_everything(orca, back, f"{PREFIX}: back in the main window")
    said_since = orca.spoken_since(since)
    after = [line for line in said_since[said_since.index(heard):] if line.startswith("notification ")]
    check(not after, f"{PREFIX}: back in the main window, nothing more is announced ({after})")


def check_walk():
    # The generated home, its longer conversation long enough that everything is too long for
    # a small plan while its last month fits: each choice on its page says something new.
    env, _ = long_home(PREFIX, first_run=True)
    with first_start_heard(env, PREFIX) as (orca, start_mark, app, frame, wid):
        if frame is None:
            return
        # No window manager here: the window is given the keyboard as a desktop gives a new window.
        if not check(focused_window() == wid, f"{PREFIX}: the window has the keyboard"):
            return
        if not _welcome_to_tour(orca, frame, start_mark):
            return
        # The tour's Skip, reached with Tab on its card.
        skip = _tabbed_to(orca, frame, _role(pyatspi.ROLE_PUSH_BUTTON, "Skip tour"), "the tour's Skip tour")
        if skip is None:
            return
        orca_caught_up(orca, f"{PREFIX}: Skip tour")
        since = orca.mark()
        send_keys("Return")
        check(wait_until(lambda: conf_value(env, "tour.seenVersion") == "1", 60), f"{PREFIX}: Return on Skip tour ends the tour")
        listed = focused_when(frame, _role(pyatspi.ROLE_LIST, "Conversations"))
        if not check(listed is not None, f"{PREFIX}: the tour's end gives the keyboard to the list ({focus_said(frame)})"):
            return
        spoken(orca, r"^Conversations\b", since, f"{PREFIX}: Orca says the list has the keyboard")
        if not _walk_list(orca, frame, listed):
            return
        frame = ready_frame() or frame
        if not _choose_on_page(orca, frame):
            return
        word = _find(orca, frame)
        if word is None:
            return
        # Copy, from the keyboard: the last month's messages, the word found among them.
        orca_caught_up(orca, f"{PREFIX}: Copy")
        since = orca.mark()
        send_keys("ctrl+shift+c")
        spoken(orca, said("Copied. Paste it into ChatGPT."), since, f"{PREFIX}: Ctrl+Shift+C is heard as copied")
        copied = wait_until(lambda: (lambda text: text if word in text.lower() else None)(clipboard()), 60)
        check(copied is not None, f"{PREFIX}: and the transcript is on the clipboard ({clipboard()[:60]!r})")
        export = _export_menu(orca, frame)
        if export is None:
            return
        _quick_copy(orca, app, frame, wid, export)


GROUPS = {"srwalk": check_walk}

"""Where the keyboard is, as a keyboard-only user meets it: the window starts in the conversation
list; choosing an option, redacting from the inspector, folding the header, switching to the raw
text and hiding the inspector leave the keyboard where it was used, and the inspector shown by
its key takes it; the warning and the Export
All sheet keep Tab inside and give the keyboard back to the control that opened them, as does the
Saved panel; a chosen option is a checked radio button of a named group, and Orca says so."""

from steps import *  # noqa: F401,F403  (the shared steps)

import sqlite3

import speech


def _segment(frame, name):
    return on_screen(frame, lambda n: n.name == name and n.getRole() == pyatspi.ROLE_RADIO_BUTTON)


def _check_choices(frame):
    for group, option in (("How much", "Last year"), ("Which AI", "Claude")):
        segment = _segment(frame, option)
        if not check(segment is not None, f"focus: {option} is a radio button on screen"):
            continue
        holder = segment.parent
        check(holder is not None and holder.name == group and holder.getRole() == pyatspi.ROLE_PANEL,
              f"focus: {option} belongs to the group “{group}” ({node_said(holder)})")
        take_keyboard(segment)
        send_keys("space")
        chosen = wait_until(lambda: segment.getState().contains(pyatspi.STATE_CHECKED), 60)
        check(chosen, f"focus: Space on {option} checks it")
        kept = focused_when(frame, lambda n: n.name == option and n.getRole() == pyatspi.ROLE_RADIO_BUTTON, 10)
        check(kept is not None, f"focus: after choosing {option} the keyboard stays on it ({focus_said(frame)})")


def _check_page_keys(frame, wid):
    # Folding the header leaves the keyboard on the folded line, and the line unfolds to Collapse.
    collapse = on_screen(frame, lambda n: n.name == "Collapse" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if check(collapse is not None, "focus: the header offers Collapse"):
        take_keyboard(collapse)
        send_keys("space")
        line = focused_when(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and ", " in (n.name or ""))
        check(line is not None, f"focus: Collapse leaves the keyboard on the folded line ({focus_said(frame)})")
        send_keys("space")
        back = focused_when(frame, lambda n: n.name == "Collapse")
        check(back is not None, f"focus: the line unfolds with the keyboard on Collapse ({focus_said(frame)})")
        # Collapse leads the card: Tab goes on to its choices, How much first.
        if back is not None:
            send_keys("Tab")
            choice = focused_when(frame, lambda n: n.getRole() == pyatspi.ROLE_RADIO_BUTTON
                                  and n.parent is not None and n.parent.name == "How much", 10)
            check(choice is not None, f"focus: Tab from Collapse goes on to How much ({focus_said(frame)})")
    # Ctrl+2 and Ctrl+1 from the text keep the keyboard in the text.
    text = on_screen(frame, lambda n: (n.name or "").startswith("Transcript, "))
    if check(text is not None, "focus: the transcript is on screen"):
        take_keyboard(text)
        for keys, shown in (("ctrl+2", "raw"), ("ctrl+1", "reading")):
            send_keys(keys)
            now = focused_when(frame, lambda n: (n.name or "").startswith("Transcript, ") and shown in n.name)
            check(now is not None, f"focus: {keys} keeps the keyboard in the {shown} transcript ({focus_said(frame)})")
        # The inspector is up: Ctrl+Alt+I from the text hides it and leaves the keyboard in the
        # text; shown again by its key, the inspector takes the keyboard.
        send_keys("ctrl+alt+i")
        column = lambda n: n.name == "Inspector" and in_inspector(n)
        hidden = wait_until(lambda: on_screen(frame, column, 0.5) is None, 60)
        now = focused_when(frame, lambda n: (n.name or "").startswith("Transcript, "))
        check(hidden and now is not None,
              f"focus: Ctrl+Alt+I hides the inspector and keeps the keyboard in the text ({focus_said(frame)})")
        send_keys("ctrl+alt+i")
        now = focused_when(frame, in_inspector)
        check(now is not None, f"focus: Ctrl+Alt+I shows the inspector with the keyboard in it ({focus_said(frame)})")


def _check_redact(frame):
    redact = on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                      and (n.name or "").startswith("Redact password"))
    if not check(redact is not None, "focus: the inspector offers Redact for the password"):
        return
    take_keyboard(redact)
    send_keys("space")
    after = focused_when(frame, lambda n: n.name == "Unredact", 60)
    check(after is not None, f"focus: Redact from the keyboard leaves it on the row's Unredact ({focus_said(frame)})")
    if after is not None:
        send_keys("space")
        again = focused_when(frame, lambda n: (n.name or "").startswith("Redact password"), 60)
        check(again is not None, f"focus: Unredact leaves it on the row's Redact ({focus_said(frame)})")


def _warning_dialog(frame):
    return on_screen(frame, lambda n: n.name == "Sensitive data" and n.getRole() == pyatspi.ROLE_DIALOG, 60)


def _check_warning(frame):
    hero = hero_button(frame, 60)
    if not check(hero is not None, "focus: the Copy button is on screen"):
        return
    name = hero.name
    for answer in ("Tab", "Escape", "Cancel", "anyway"):
        take_keyboard(hero)
        send_keys("space")
        card = _warning_dialog(frame)
        if not check(card is not None, f"focus: a copy with flagged items warns ({answer})"):
            return
        if answer == "Tab":
            # Round the card twice each way: the keyboard never leaves it.
            outside = keys_stay_inside(frame, card, ["Tab"] * 8 + ["shift+Tab"] * 8)
            check(not outside, f"focus: Tab and Shift+Tab stay inside the warning ({outside[:3]})")
            send_keys("Escape")
        elif answer == "Escape":
            send_keys("Escape")
        else:
            button = on_screen(card, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and (
                n.name == "Cancel" if answer == "Cancel" else " anyway (" in (n.name or "")))
            if not check(button is not None, f"focus: the warning offers {answer}"):
                return
            take_keyboard(button)
            send_keys("space")
        gone = wait_until(lambda: not is_showing(card), 60)
        check(gone, f"focus: {answer} closes the warning")
        back = focused_when(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                           and ((n.name or "").startswith("Copy for ") or n.name in ("Copied", name)))
        check(back is not None, f"focus: closed by {answer}, the warning gives the keyboard back to Copy "
                                f"({focus_said(frame)})")
        if answer == "anyway":
            return


def _check_export_all(frame, wid):
    text = on_screen(frame, lambda n: (n.name or "").startswith("Transcript, "))
    if not check(text is not None, "focus: the transcript is on screen"):
        return
    take_keyboard(text)
    send_keys("ctrl+shift+e")
    sheet = on_screen(frame, lambda n: n.name == "Export All" and n.getRole() == pyatspi.ROLE_DIALOG, 60)
    if not check(sheet is not None, f"focus: Ctrl+Shift+E shows the Export All sheet as a dialog "
                                    f"({[node_said(n) for n in nodes_named(frame, ('Export All',), limit=20)]})"):
        send_keys("Escape")
        return
    outside = keys_stay_inside(frame, sheet, ["Tab"] * 10 + ["shift+Tab"] * 10)
    check(not outside, f"focus: Tab and Shift+Tab stay inside Export All ({outside[:3]})")
    send_keys("Escape")
    check(wait_until(lambda: not is_showing(sheet), 60), "focus: Escape closes Export All")
    back = focused_when(frame, lambda n: (n.name or "").startswith("Transcript, "))
    check(back is not None, f"focus: closed, Export All gives the keyboard back to the text ({focus_said(frame)})")


def check_focus():
    env = redaction_home("focus")
    with running(env, "focus") as (app, frame, wid):
        if frame is None:
            return
        # The flagged password is the conversation's first message: the checks that need it come
        # before a shorter range is chosen.
        focus_window(wid)
        listed = focused_when(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)
        check(listed is not None, f"focus: the window starts with the keyboard in the conversation list "
                                 f"({focus_said(frame)})")
        _check_redact(frame)
        _check_warning(frame)
        _check_export_all(frame, wid)
        _check_choices(frame)
        _check_page_keys(frame, wid)


def check_focus_spoken():
    """With Orca listening: a chosen option is spoken as chosen, and the keyboard stays on it."""
    env = make_home("focus-orca", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("focus-orca", env)
    try:
        if orca is None:
            return
        for option in ("Last year", "Claude"):
            segment = _segment(frame, option)
            if not check(segment is not None, f"focus-orca: {option} is on screen"):
                continue
            take_keyboard(segment)
            orca_caught_up(orca, f"focus-orca ({option})")
            since = orca.mark()
            send_keys("space")
            # Orca speaks the change of the focused radio button's state on its own.
            heard = orca.wait_spoken(r"^(selected|checked)\b", since)
            check(heard is not None, f"focus-orca: {option} chosen is spoken as chosen ({orca.spoken_since(since)[-6:]})")
            kept = focused_when(frame, lambda n: n.name == option, 10)
            check(kept is not None, f"focus-orca: and the keyboard stays on {option} ({focus_said(frame)})")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def check_focus_saved():
    """The Saved panel after an export chosen from the keyboard: Return, its Done button and
    Escape close it, each giving the keyboard back to the Export button, and Orca says so. No
    window manager hands the window the keyboard back after the file dialog: the panel's close
    does. Orca listens from the last panel on: its echo of the typed file name would lag far
    behind the keys."""
    env = make_home("focus-saved", database=generated(3000, "home-3000.db"))
    folder = os.path.join(env["HOME"], "Exports")
    os.makedirs(folder)
    app = start(env)
    orca = None
    try:
        frame = ready_frame()
        if not check(frame is not None, "focus-saved: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        for number, (answer, keys) in enumerate((("Return", ["Return"]), ("Done", ["Tab", "Tab", "Tab", "space"]),
                                                 ("Escape", ["Escape"]))):
            focus_window(wid)
            export = on_screen(frame, lambda n: n.name == "Export" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            if not check(export is not None and take_keyboard(export),
                         f"focus-saved: the Export button takes the keyboard ({answer})"):
                return
            known = set(main_windows(app.pid))
            item = popup_item("Text file (.txt)", lambda: send_keys("space"))
            if not check(item is not None, f"focus-saved: Space on Export opens its menu with a text file ({answer})"):
                send_keys("Escape")
                return
            click(item)
            target = os.path.join(folder, f"saved-{number}.txt")
            if not answer_file_panel(app, known, target, f"focus-saved ({answer})"):
                return
            panel = wait_until(lambda: saved_confirmations(app.pid), 60, 0.3)
            if not check(bool(panel), f"focus-saved: the Saved panel follows the file ({answer})"):
                return
            if answer == "Escape":
                orca = speech.start_orca(env, os.path.join(WORK, "focus-saved-orca"))
                orca_caught_up(orca, "focus-saved: Orca starts")
                since = orca.mark()
            for key in keys:
                send_keys(key)
            closed = wait_until(lambda: not saved_confirmations(app.pid), 60, 0.3)
            check(closed, f"focus-saved: {answer} closes the Saved panel")
            back = focused_when(frame, lambda n: n.name == "Export" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            check(back is not None, f"focus-saved: after {answer} the keyboard is back on Export ({focus_said(frame)})")
            if orca is not None:
                heard = orca.wait_spoken(r"^Export\b", since)
                check(heard is not None, f"focus-saved: and Orca says so ({orca.spoken_since(since)[-6:]})")
            if not closed:
                return
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def _tour_card(frame, step):
    """The tour card's text, read as one, once the card of `step` (“step 3 of 7”) shows."""
    return on_screen(frame, lambda n: f"step {step} of 7." in (n.name or ""))


def check_focus_tour():
    """The tour takes the keyboard onto each card to read it; at its end the keyboard goes back
    to where the user worked: here the How much option chosen on its step, not the list."""
    env = make_home("focus-tour", database=generated(3000, "home-3000.db"), settings={"tour.seenVersion": "0"})
    app = start(env)
    orca = None
    try:
        frame = ready_frame()
        if not check(frame is not None, "focus-tour: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        focus_window(wid)
        if not check(_tour_card(frame, 1) is not None, "focus-tour: the tour begins"):
            return
        send_keys("Right")
        if not check(_tour_card(frame, 2) is not None, "focus-tour: Right shows How much"):
            return
        segment = _segment(frame, "Last year")
        if not check(segment is not None and take_keyboard(segment), "focus-tour: Last year takes the keyboard"):
            return
        send_keys("space")
        # Choosing moves the tour on, and its next card takes the keyboard to be read.
        card = focused_when(frame, lambda n: "step 3 of 7." in (n.name or ""))
        if not check(card is not None, f"focus-tour: the Which AI card takes the keyboard ({focus_said(frame)})"):
            return
        orca = speech.start_orca(env, os.path.join(WORK, "focus-tour-orca"))
        orca_caught_up(orca, "focus-tour: Orca starts")
        since = orca.mark()
        for step in (4, 5, 6, 7):
            send_keys("Right")
            if not check(focused_when(frame, lambda n: f"step {step} of 7." in (n.name or "")) is not None,
                         f"focus-tour: Right brings card {step} with the keyboard ({focus_said(frame)})"):
                return
        # From card to card the keyboard never stops in the list on its way.
        orca_caught_up(orca, "focus-tour: the cards")
        between = orca.spoken_since(since)
        check(not any("Conversations" in line for line in between),
              f"focus-tour: Orca hears the cards, not the list between them ({between[-8:]})")
        since = orca.mark()
        send_keys("Return")
        check(wait_until(lambda: conf_value(env, "tour.seenVersion") == "1", 60), "focus-tour: Return on the last card is Done")
        back = focused_when(frame, lambda n: n.name == "Last year" and n.getRole() == pyatspi.ROLE_RADIO_BUTTON)
        check(back is not None, f"focus-tour: Done gives the keyboard back to Last year ({focus_said(frame)})")
        heard = orca.wait_spoken(r"Last year", since)
        check(heard is not None, f"focus-tour: and Orca says so ({orca.spoken_since(since)[-6:]})")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def _big_home(name, characters, settings=None):
    """A copy of the generated home whose fifth listed conversation holds about `characters`
    characters of text, spread over its messages: a page that takes a while to build. The
    home and that conversation's index in the list."""
    path = os.path.join(WORK, name + ".db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    index = LONG_INDEX
    picked = conversations_of(path)[index]
    db = sqlite3.connect(path)
    try:
        rows = chat_messages(db, picked["chatIDs"])
        each = max(200, characters // max(1, len(rows)))
        paragraph = (LONG_WORDS * (each // len(LONG_WORDS) + 1))[:each]
        for rowid, _ in rows:
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (paragraph, rowid))
        db.commit()
    finally:
        db.close()
    return make_home(name, database=path, settings=settings), index


def _text_length(node):
    try:
        return node.queryText().characterCount
    except Exception:  # gone while read
        return 0


def check_focus_reading():
    """Ctrl+1 from the raw text of a big conversation just opened: the page is made again with
    the reading view, and the keyboard goes straight into it and stays there once its text has
    come; on its way it takes no other control, which Orca would speak (the sidebar's search
    field comes first in the window's Tab order)."""
    env, index = _big_home("focus-reading", 3_000_000, settings={"page.transcriptMode": "raw"})
    app = start(env)
    orca = None
    took = []

    def taken(event):
        try:
            if event.detail1 == 1 and event.source is not None:
                took.append(f"{event.source.getRoleName()} “{event.source.name}”")
        except Exception:  # gone while read
            pass
    pyatspi.Registry.registerEventListener(taken, "object:state-changed:focused")
    try:
        frame = ready_frame()
        if not check(frame is not None, "focus-reading: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        orca = speech.start_orca(env, os.path.join(WORK, "focus-reading-orca"))
        focus_window(wid)
        row = wait_until(lambda: list_row(frame, index), 60, 0.25)
        if not check(row is not None, "focus-reading: the big conversation is listed"):
            return
        name = row.name.split(", ")[0]
        click(row)
        opened = wait_until(lambda: (ready_frame(5) or frame).name.startswith(name), 60, 0.25)
        raw = on_screen(frame, lambda n: (n.name or "") == "Transcript, raw text")
        if not check(opened and raw is not None and take_keyboard(raw), "focus-reading: the raw text has the keyboard"):
            return
        orca_caught_up(orca, "focus-reading: before Ctrl+1")
        since = orca.mark()
        pump()
        took.clear()
        send_keys("ctrl+1")
        reading = focused_when(frame, lambda n: (n.name or "") == "Transcript, reading view")
        if not check(reading is not None, f"focus-reading: Ctrl+1 puts the keyboard in the reading view "
                                          f"({focus_said(frame)})"):
            return
        built = wait_until(lambda: _text_length(reading) > 1_000_000, 60, 0.25)
        check(built, f"focus-reading: the reading page is built ({_text_length(reading)} characters)")
        kept = focused_when(frame, lambda n: (n.name or "") == "Transcript, reading view")
        check(kept is not None, f"focus-reading: and keeps the keyboard once built ({focus_said(frame)})")
        # The reading view's own focus event is among those heard, and every one of them is its.
        into_reading = wait_until(lambda: (pump(), any(what.startswith("text “Transcript, reading view”")
                                                       for what in took))[1], 60)
        check(into_reading and all(what.startswith("text “Transcript, reading view”") for what in took),
              f"focus-reading: on its way the keyboard takes no other control ({took})")
        orca_heard_everything(orca, reading, "focus-reading: after Ctrl+1")
        said = orca.spoken_since(since)
        check(not any("Search" in line for line in said),
              f"focus-reading: Orca never speaks the search field ({said[-6:]})")
        send_keys("ctrl+2")
        check(focused_when(frame, lambda n: (n.name or "") == "Transcript, raw text") is not None,
              "focus-reading: Ctrl+2 takes the keyboard back to the raw text")
    finally:
        pyatspi.Registry.deregisterEventListener(taken, "object:state-changed:focused")
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"focus": check_focus, "focus-orca": check_focus_spoken, "focus-saved": check_focus_saved,
          "focus-tour": check_focus_tour, "focus-reading": check_focus_reading}

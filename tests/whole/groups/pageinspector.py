"""The page inspector in the running application: the Media tags switch stores its setting,
and a flagged item of the open conversation is redacted and put back from the review list."""

from steps import *  # noqa: F401,F403  (the shared steps)


def inspector_home():
    """A copy of the generated home whose first listed conversation, the one that opens,
    begins with a password: its row is the review list's first, whatever else is flagged."""
    path = first_conversation_copy("pageinspector", "the wifi password: Blue42skyline",
                                   "AND m.text IS NOT NULL ORDER BY m.date ASC LIMIT 1")
    return make_home("pageinspector", database=path, settings={"page.showInspector": "true"})


def showing_matching(frame, test, timeout=60):
    def probe():
        return find_matching(frame, lambda n: test(n) and n.getState().contains(pyatspi.STATE_SHOWING), limit=22)
    return wait_until(probe, timeout, 0.25)


def check_pageinspector():
    env = inspector_home()
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "pageinspector: the ready page"):
            return
        media = showing_matching(frame, lambda n: n.name == "Media tags" and n.getRole() == pyatspi.ROLE_CHECK_BOX
                                 and n.getState().contains(pyatspi.STATE_ENABLED), 60)
        if not check(media is not None, "pageinspector: the Media tags switch is on screen and enabled"):
            return
        check(media.getState().contains(pyatspi.STATE_CHECKED), "pageinspector: Media tags starts on")
        press_action(media)
        stored = wait_until(lambda: conf_value(env, "trim.dropAttachmentPlaceholders") == "true", 60, 0.25)
        check(stored, f"pageinspector: Media tags off stores trim.dropAttachmentPlaceholders=true "
                      f"(got {conf_value(env, 'trim.dropAttachmentPlaceholders')})")
        check(wait_until(lambda: not media.getState().contains(pyatspi.STATE_CHECKED), 60, 0.25),
              "pageinspector: the switch reads off")
        press_action(media)
        check(wait_until(lambda: conf_value(env, "trim.dropAttachmentPlaceholders") == "false", 60, 0.25),
              "pageinspector: Media tags on again stores false")

        def redact_button():
            return showing_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                    and (n.name or "").startswith("Redact password"), 30)
        redact = redact_button()
        if not check(redact is not None, "pageinspector: the review list offers Redact for the password"):
            print("      names:", [n for n in names_under(frame, limit=22) if "ound" in n or "edact" in n][:12])
            return
        check("Blue42skyline" not in redact.name, f"pageinspector: the row never speaks the item whole ({redact.name})")
        check(press_action(redact), "pageinspector: Redact can be pressed")
        unredact = showing_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Unredact")
        if not check(unredact is not None, "pageinspector: after Redact the row offers Unredact"):
            print("      names:", [n for n in names_under(frame, limit=22) if "ound" in n or "edact" in n][:16])
            if app.poll() is not None:
                print("      exited", app.returncode, app.stderr.read().decode(errors="replace")[-3000:])
            return
        summary = showing_matching(frame, lambda n: re.fullmatch(r"(\d+ found \u00b7 )?1 redacted", n.name or ""))
        check(summary is not None, f"pageinspector: the summary counts the redaction ({summary and summary.name})")
        press_action(unredact)
        check(redact_button() is not None, "pageinspector: Unredact puts the flagged item back")
    finally:
        stop(app)


GROUPS = {"pageinspector": check_pageinspector}

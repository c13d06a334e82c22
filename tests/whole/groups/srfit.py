"""The fit as a blind user hears it, with Orca listening, on a conversation too long for
ChatGPT Free that fits Claude: choosing another AI speaks the verdict the fit sentence settles
on, never the previous verdict under the new AI's name; Trim to Fit (Ctrl+Alt+Shift+T) speaks
the new range with its fit, and, pressed again or with nothing to trim, that it already fits. A
plan chosen through a screen reader's action on the plan menu's item speaks the new verdict as
a key's choice does."""

from steps import *  # noqa: F401,F403  (the shared steps)

PREFIX = "sr fit"


def _choose_ai(frame, orca, name, sentence):
    """Space on the Which AI choice `name`: the label comes to read `sentence`, and Orca says
    that sentence and no other verdict under the AI's name."""
    segment = on_screen(frame, lambda n: n.name == name and n.getRole() == pyatspi.ROLE_RADIO_BUTTON)
    if not check(segment is not None and take_keyboard(segment), f"{PREFIX}: {name} takes the keyboard"):
        return False
    orca_caught_up(orca, f"{PREFIX}: choosing {name}")
    since = orca.mark()
    send_keys("space")
    check(fit_reads(frame, sentence), f"{PREFIX}: choosing {name}, the fit sentence reads {sentence!r} "
                                      f"({fit_sentence(frame)!r})")
    spoken(orca, said(sentence), since, f"{PREFIX}: choosing {name} speaks the sentence the label shows")
    orca_heard_everything(orca, segment, f"{PREFIX}: choosing {name}")
    wrong = [line for line in orca.spoken_since(since)
             if line.startswith("notification ") and name in line and sentence not in line]
    return check(not wrong, f"{PREFIX}: choosing {name} never speaks another verdict under its name ({wrong})")


def _choose_plan(frame, orca, plan, sentence):
    """The plan menu opened, its item `plan` pressed through its accessible action: the menu
    closes, the label comes to read `sentence`, and Orca says it."""
    button = on_screen(frame, lambda n: (n.name or "").startswith("ChatGPT plan, ")
                       and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if not check(button is not None, f"{PREFIX}: the plan menu's button is on screen"):
        return False
    orca_heard_everything(orca, button, f"{PREFIX}: choosing the plan {plan}")
    item = popup_item(plan, lambda: press_action(button))
    if not check(item is not None, f"{PREFIX}: the plan menu offers {plan}"):
        send_keys("Escape")
        return False
    orca_caught_up(orca, f"{PREFIX}: the plan menu open")
    since = orca.mark()
    press_action(item, ("click", "Press", "press", "activate"))
    check(wait_until(lambda: not is_showing(last_popup_menu()), 60), f"{PREFIX}: choosing {plan} closes the menu")
    check(fit_reads(frame, sentence), f"{PREFIX}: with {plan}, the fit sentence reads {sentence!r} "
                                      f"({fit_sentence(frame)!r})")
    return spoken(orca, said(sentence), since,
                  f"{PREFIX}: {plan} chosen through the menu item's action speaks the new fit") is not None


def _trim(frame, orca, pattern, what, ai="ChatGPT"):
    orca_caught_up(orca, f"{PREFIX}: {what}")
    since = orca.mark()
    send_keys("ctrl+alt+shift+t")
    heard = spoken(orca, pattern, since, f"{PREFIX}: {what}")
    check(fit_reads(frame, f"Fits in one {ai} message."), f"{PREFIX}: after {what}, the label reads that it "
                                                          f"fits ({fit_sentence(frame)!r})")
    return heard


def check_fit_spoken():
    env, index = long_home("sr-fit", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    with long_conversation_with_orca("sr-fit", env, index, PREFIX) as started:
        if started is None:
            return
        _, frame, _, orca = started
        if not check(fit_reads(frame, "Too long to paste into ChatGPT."), f"{PREFIX}: everything is too long for "
                                                                          f"ChatGPT Free ({fit_sentence(frame)!r})"):
            return
        if not _choose_plan(frame, orca, "Pro (thinking)", "Fits in one ChatGPT message."):
            return
        if not _choose_plan(frame, orca, "Free", "Too long to paste into ChatGPT."):
            return
        if not _choose_ai(frame, orca, "Claude", "Fits in one Claude message."):
            return
        # The whole history fits Claude: the menu's Trim to Fit is off, and its keys still answer.
        _trim(frame, orca, said("Already fits in one Claude message."),
              "Trim to Fit with nothing to trim says that it already fits", ai="Claude")
        if not _choose_ai(frame, orca, "ChatGPT", "Too long to paste into ChatGPT."):
            return
        # The keyboard stays on ChatGPT; the menu's shortcut trims from there.
        _trim(frame, orca, r"^notification \S.* to .+\. [\d,]+ messages\. Fits in one ChatGPT message\.$", "Trim to Fit speaks the new range and its fit")
        _trim(frame, orca, said("Already fits in one ChatGPT message."),
              "Trim to Fit again says that it already fits")


GROUPS = {"srfit": check_fit_spoken}

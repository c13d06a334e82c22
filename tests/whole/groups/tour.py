# The guided tour after first-run setup: the first card, the right-arrow key, and Escape
# ending the tour with the seen mark stored.

from steps import *  # noqa: F401,F403  (the shared steps)


def check_tour_after_setup():
    env = make_home("tour", database=generated(3000, "home-3000.db"), first_run=True)
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(frame is not None, "the tour's first run opens a window"):
            return
        press_named(frame, "Get Started")
        press_named(frame, "Read the tone, Who leads, and the mood")
        press_named(frame, "Continue")
        press_named(frame, "I have read and agree to the Terms of Use, Privacy Policy, and Acceptable Use Policy.")
        press_named(frame, "I understand Ostrel depends on macOS access to Messages, which an Apple update could change or break.")
        press_named(frame, "Agree and Continue")
        # The card's text block speaks the step as one: intro, heading with its count, sentence.
        who = showing_node(frame, "Here is how Ostrel works. Who, step 1 of 7. "
                                  "Pick a conversation. Search finds names and messages.", 60)
        if not check(who is not None, "after setup the tour's \"Who\" card shows"):
            return
        check(conf_value(env, "tour.seenVersion") is None, "the tour is not marked seen while it runs")
        wid = wait_until(lambda: next(iter(main_windows(app.pid)), None), 60)
        if not check(wid is not None, "the main window is on screen"):
            return
        press_keys(wid, "Right")
        check(showing_node(frame, "How much, step 2 of 7. Choose how much to send. Drag the timeline for exact dates.",
                           10) is not None, "Right moves the tour to \"How much\"")
        press_keys(wid, "Escape")
        check(wait_until(lambda: conf_value(env, "tour.seenVersion") == "1", 60), "Escape ends the tour, seen")
        check(wait_until(lambda: showing_node(frame, "Skip tour", 1) is None, 60), "and its card goes")
    finally:
        stop(app)


GROUPS = {"tour": check_tour_after_setup}

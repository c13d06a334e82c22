"""The access page's "Learn more": the Help window opens at the article on access to chat.db."""

from steps import *  # noqa: F401,F403  (the shared steps)


def check_learn_more():
    _, app = start_without_access("access-help")
    try:
        frame = access_page("access-help: ")
        if frame is None:
            return
        if not press_named(frame, "Learn more, Allow access to chat.db"):
            return
        check(bool(wait_until(lambda: visible_named(app.pid, "Ostrel Help"), 60)),
              "access-help: Learn more opens Ostrel Help")
        window = help_frame()
        if not check(window is not None, "access-help: the Help window is in the tree"):
            return
        article = showing_node(window, "Allow access to chat.db", 60)
        check(article is not None, "access-help: at the article \"Allow access to chat.db\"")
        check(showing_node(frame, "Allow access to chat.db", 60) is not None,
              "access-help: the access page stays under it")
    finally:
        status = stop(app)
        check(status == 0, f"access-help: Ostrel exits 0 on SIGTERM ({status})")


GROUPS = {"access-help": check_learn_more}

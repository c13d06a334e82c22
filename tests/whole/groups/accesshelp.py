"""The access page's "Learn more": the Help window opens at the article on access to chat.db."""

import os
import shutil


def _help_window(timeout=10):
    def probe():
        app = ostrel_app()
        if app is None:
            return None
        children = [app.getChildAtIndex(i) for i in range(app.childCount)]
        return next((child for child in children if child is not None and child.name == "Ostrel Help"), None)
    return wait_until(probe, timeout, 0.25)


def check_learn_more():
    env = make_home("access-help")
    chat_db = os.path.join(env["HOME"], "Library", "Messages", "chat.db")
    shutil.copy(generated(3000, "home-3000.db"), chat_db)
    os.chown(chat_db, 65534, 65534)
    os.chmod(chat_db, 0o600)
    app = start(env, ("setpriv", "--bounding-set", "-dac_override,-dac_read_search"))
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(frame is not None and showing_node(frame, "Allow access to chat.db", 30) is not None,
                     "access-help: an unreadable chat.db shows the access page"):
            return
        if not press_named(frame, "Learn more"):
            return
        check(bool(wait_until(lambda: visible_named(app.pid, "Ostrel Help"), 10)),
              "access-help: Learn more opens Ostrel Help")
        window = _help_window()
        if not check(window is not None, "access-help: the Help window is in the tree"):
            return
        article = showing_node(window, "Allow access to chat.db", 10)
        check(article is not None, "access-help: at the article \"Allow access to chat.db\"")
        check(showing_node(frame, "Allow access to chat.db", 5) is not None,
              "access-help: the access page stays under it")
    finally:
        status = stop(app)
        check(status == 0, f"access-help: Ostrel exits 0 on SIGTERM ({status})")


GROUPS = {"access-help": check_learn_more}

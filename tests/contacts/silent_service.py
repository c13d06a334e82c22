"""Holds the address book's bus name with a process that is then stopped, so that every call
to the service waits, and runs the kit's test of the bounded wait.
Usage: silent_service.py TEST-BINARY"""
import os
import signal
import subprocess
import sys

HOLDER = """
from gi.repository import Gio, GLib
loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.gnome.evolution.dataserver.Sources5", Gio.BusNameOwnerFlags.NONE,
                 None, lambda *_: print("held", flush=True), lambda *_: loop.quit())
loop.run()
"""

holder = subprocess.Popen(["/usr/bin/python3", "-c", HOLDER], stdout=subprocess.PIPE, text=True)
try:
    if holder.stdout.readline().strip() != "held":
        print("silent_service: the bus name was not taken")
        sys.exit(1)
    holder.send_signal(signal.SIGSTOP)
    # The read left waiting on the stopped service is still in libebook when the test ends.
    suppressions = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lsan-suppressions.txt")
    asan = ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0")))
    env = dict(os.environ, ASAN_OPTIONS=asan, LSAN_OPTIONS="suppressions=" + suppressions)
    sys.exit(subprocess.run([sys.argv[1], "--gtest_filter=AddressBookSilent.*"], env=env, timeout=120).returncode)
finally:
    holder.send_signal(signal.SIGCONT)
    holder.terminate()
    holder.wait()

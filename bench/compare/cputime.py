#!/usr/bin/env python3
"""cputime.py OUT COMMAND...: runs COMMAND and writes "user system" of its
process (and of the processes it waited for) in seconds to OUT, to the
microsecond; ends with the command's status."""
import os
import sys

if len(sys.argv) < 3:
    sys.stderr.write("Aufruf: cputime.py AUSGABE BEFEHL...\n")
    sys.exit(2)
pid = os.fork()
if pid == 0:
    try:
        os.execvp(sys.argv[2], sys.argv[2:])
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
with open(sys.argv[1], "w") as out:
    out.write("%.6f %.6f\n" % (usage.ru_utime, usage.ru_stime))
sys.exit(os.waitstatus_to_exitcode(status))

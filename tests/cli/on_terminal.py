#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal and types a password when it asks for one.

    on_terminal.py PASSWORD PROGRAM [ARGS...]

Prints one JSON object: the exit status, everything the terminal showed, and whether echo was on
again when the program ended.
"""
import json
import os
import pty
import select
import sys
import termios
import time

password, argv = sys.argv[1], sys.argv[2:]
pid, master = pty.fork()
if pid == 0:
    os.execv(argv[0], argv)

screen = b""
typed = False
deadline = time.time() + 30
while time.time() < deadline:
    ready, _, _ = select.select([master], [], [], 0.2)
    if ready:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        screen += chunk
    if not typed and b"Password di accesso: " in screen:
        os.write(master, password.encode("utf-8") + b"\r")
        typed = True

echo_restored = bool(termios.tcgetattr(master)[3] & termios.ECHO)
_, status = os.waitpid(pid, 0)
print(json.dumps({
    "status": os.waitstatus_to_exitcode(status),
    "screen": screen.decode("utf-8", "replace").replace("\r\n", "\n"),
    "echo_restored": echo_restored,
}))

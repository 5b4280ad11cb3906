"""The sysop's ESC in chat, and the F5 shell's job control.

ESC alone ends a chat at once: the door waits only the few milliseconds that tell it from the
start of a key's sequence (the time until the chat's end shows on the console is printed). An
interactive bash run by F5, on the console of a remote session and on the door's own terminal
in a LOCAL session, has job control: its terminal is its controlling terminal and it is in the
foreground, so it neither complains nor runs without job control.
"""

import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import Node  # noqa: E402

F5 = harness.XTERM_KEYS["F5"]
F10 = harness.XTERM_KEYS["F10"]
PRESS_ENTER = "Press (ENTER) to Continue"
# bash without start-up files, its prompt known; the set-up script execs it.
BASH = "exec bash --norc --noprofile -i\n"
JOB_CONTROL = "set -o | grep '^monitor'; sleep 0.1 & wait; echo shell-end-$((40+2)); exit\r"


def start_remote(test, env=None):
    node = Node(clock=harness.FakeClock(rate=1))
    console = harness.Terminal(encoding="utf-8")
    door = node.start(console=console, term="xterm-256color", env=env or {})
    test.addCleanup(door.close)
    door.terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
    console.wait_for("HOME=Help", row=25)
    return node, door, console


def shell_env(door_dir):
    script = door_dir / "shell.sh"
    script.write_text("#!/bin/sh\n" + BASH)
    script.chmod(0o755)
    return {"SHELL": str(script), "PS1": "sysop$ "}


class ChatAndShell(unittest.TestCase):
    def test_esc_ends_the_chat_at_once(self):
        node, door, console = start_remote(self)
        console.send(F10)
        console.wait_for("Sysop CHAT active at ", row=1)
        door.terminal.wait_for("Sysop CHAT active at ", row=1)
        console.wait_quiet(0.2)
        started = time.monotonic()
        console.send("\x1b")
        console.wait_for("Sysop CHAT ended at ")
        elapsed = time.monotonic() - started
        print("ESC to the chat's end on the console: %.3f s" % elapsed)
        # Taken at once it is about 55 ms; held until more bytes came, it took seconds. The bound
        # leaves room for a loaded machine and the sanitizer build: this is no benchmark.
        self.assertLess(elapsed, harness._scaled(0.5))
        door.terminal.wait_for(PRESS_ENTER, row=23)

    def check_job_control(self, terminal):
        terminal.wait_for_output(b"shell-end-42", timeout=10)
        output = terminal.output.decode("utf-8", "replace")
        self.assertRegex(output, r"monitor\s+on")
        self.assertRegex(output, r"\[1\]\+\s+Done\s+sleep 0.1", "bash reports its job")
        for complaint in ("no job control", "cannot set terminal process group"):
            self.assertNotIn(complaint, output)

    @unittest.skipUnless(shutil.which("bash"), "bash is not installed")
    def test_the_shell_has_job_control_on_the_console(self):
        node = Node(clock=harness.FakeClock(rate=1))
        node_env = shell_env(node.door_dir)
        console = harness.Terminal(encoding="utf-8")
        door = node.start(console=console, term="xterm-256color", env=node_env)
        self.addCleanup(door.close)
        door.terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
        console.wait_for("HOME=Help", row=25)
        console.send(F5)
        console.wait_for_output(b"sysop$ ")
        console.send(JOB_CONTROL)
        self.check_job_control(console)
        door.terminal.wait_for("I'm back. Thanks for waiting!", row=3)
        self.assertNotIn(b"monitor", door.terminal.output)

    @unittest.skipUnless(shutil.which("bash"), "bash is not installed")
    def test_the_shell_has_job_control_in_a_local_session(self):
        door_dir = harness.make_door_dir()
        door = harness.run(["LOCAL"], door_dir, stdio="local", env=shell_env(door_dir))
        self.addCleanup(door.close)
        terminal = door.terminal
        terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
        terminal.send(F5)
        terminal.wait_for_output(b"sysop$ ")
        terminal.send(JOB_CONTROL)
        self.check_job_control(terminal)
        terminal.wait_for("I'm back. Thanks for waiting!", row=3)


if __name__ == "__main__":
    unittest.main()

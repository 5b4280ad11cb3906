"""The door in the mode each board offers first, over real ptys and TCP sockets on 127.0.0.1.

- WWIV's "DOOR32 (Socket)": standard input /dev/null (or closed), DOOR32.SYS comm type 0 with
  WWIV's socket, the caller's telnet connection that WWIV has negotiated already, on line 2;
  the door is started without "/FD" or with it.
- Synchronet's socket I/O: DOOR32.SYS comm type 2 with a loopback relay that has telnet taken
  off; no SIGHUP, the relay's close is the hang-up.
- ENiGMA½'s "io: socket": the door connects to the port that "/CONNECT:" names, raw unless
  "/TELNET" is given too; a connection that fails is a configuration error.
- "/FD" with a DOOR.SYS that tells of a logon at the BBS's console (COM0:): the caller is on
  standard input and output all the same; without "/FD" it is a local session.

On a socket handed over by a drop file the door opens no telnet negotiation of its own, and
still answers the telnet that arrives.
"""

import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from remote_bbs import DOOR_SYS_52, MENU, PRESS_ENTER, QUESTION, Node, to_menu  # noqa: E402
from test_telnet_socket import (DONT, IAC, INVALID, NAWS_REPORT, TTYPE, WILL,  # noqa: E402
                                RawSocket, TelnetClient, tcp_pair)

WWIV = "WWIV 5.9.0.3636"
SYNCHRONET = "Synchronet BBS for Linux  Version 3.22a"


def door32_lines(comm_type, handle, software):
    return [str(comm_type), str(handle), "38400", software, "3", "Wendy Caller", "wendy", "30",
            "3600", "1", "1"]


def accepted_terminal(kind, accepted):
    """A terminal of kind (TelnetClient or RawSocket) on a connection the door opened."""
    spare, other = socket.socketpair()
    terminal = kind(accepted, other)
    spare.close()
    os.close(terminal._take_door_end())
    return terminal


def start_socket_door(node, args=(), pass_fds=(), stdin="null"):
    """tavoli TAVOLI.CFG ARGS as a socket door is started: no pty, standard input and output
    /dev/null (standard input closed for stdin="closed"), the descriptors pass_fds inherited."""
    environment = dict(os.environ)
    environment.update(node.clock.environment())
    harness.allow_preload(environment)
    environment.pop("TAVOLI_CONSOLE", None)
    stderr_file = tempfile.TemporaryFile()
    with open(os.devnull, "r+b") as null:
        node.clock.started()
        process = subprocess.Popen(
            [harness.BINARY, str(node.config)] + list(args), cwd=str(node.door_dir),
            env=environment, stdin=null, stdout=null, stderr=stderr_file, pass_fds=pass_fds,
            start_new_session=True, preexec_fn=(lambda: os.close(0)) if stdin == "closed" else None)
    return process, stderr_file


def door32_node(comm_type, handle, software, clock=None):
    node = Node(door_sys=None, clock=clock)
    drop_file = node.node_dir / "door32.sys"
    harness.write_lines(drop_file, door32_lines(comm_type, handle, software), line_end="\n")
    node.write_config(node.node_dir / "DOOR32.SYS")
    return node


def session_log(node):
    path = node.door_dir / "TAVOLI.LOG"
    return path.read_text("cp437").splitlines() if path.exists() else []


def start_line(node):
    return [line for line in session_log(node) if " start: " in line][0]


def hang_up_and_wait(test, door, client):
    started = time.monotonic()
    client.close()
    test.assertEqual(door.wait(timeout=10), 0, door.describe())
    elapsed = time.monotonic() - started
    print("the door ended %.3f s after the connection closed" % elapsed)
    test.assertLess(elapsed, harness._scaled(1.0), "the close is the hang-up")


class Door32Sockets(unittest.TestCase):
    def test_wwiv_socket_mode(self):
        cases = [
            ((), "null", "DOOR32.SYS says comm type 0 but names the open socket %d"),
            (("/FD",), "null", "/FD, but standard input is a device; DOOR32.SYS names the open "
                               "socket %d"),
            (("/FD",), "closed", "/FD, but standard input is closed; DOOR32.SYS names the open "
                                 "socket %d"),
        ]
        for args, stdin, reason in cases:
            with self.subTest(args=args, stdin=stdin):
                client_socket, server = tcp_pair()
                client = TelnetClient(client_socket, server)
                client.line_mode = False  # WWIV has negotiated with the client already
                handle = client._door_end
                # The fake clock's library would take the number of a closed standard input.
                clock = harness.RealClock() if stdin == "closed" else None
                node = door32_node(0, handle, WWIV, clock)
                process, stderr_file = start_socket_door(node, args, pass_fds=(handle,),
                                                         stdin=stdin)
                os.close(client._take_door_end())
                with harness.Door(process, client, None, stderr_file) as door:
                    client.wait_for(PRESS_ENTER, row=23, timeout=15)
                    self.assertEqual(client.commands, [], "no negotiation of the door's own")
                    self.assertEqual(client.cursor_requests, 2)
                    client.send("\r")
                    client.wait_for(PRESS_ENTER, row=23)
                    client.send("\r")
                    client.wait_for(MENU, row=19)
                    # The telnet that arrives is still telnet: a window size, an offer that is
                    # refused once, and the data byte 255 as IAC IAC, no key at the menu.
                    client._raw_send(NAWS_REPORT + bytes([IAC, WILL, TTYPE]))
                    client.wait_quiet(0.3)
                    self.assertNotIn(INVALID, client.text())
                    self.assertEqual(client.commands, [(DONT, TTYPE)])
                    client.send(b"\xffx")
                    client.wait_for(INVALID, row=19)
                    hang_up_and_wait(self, door, client)
                start = [line for line in session_log(node) if " start: " in line][0]
                self.assertIn("; connection a socket (%s)" % (reason % handle), start)

    def test_synchronet_socket_mode(self):
        client_socket, server = tcp_pair()
        client = RawSocket(client_socket, server)
        handle = client._door_end
        node = door32_node(2, handle, SYNCHRONET)
        process, stderr_file = start_socket_door(node, pass_fds=(handle,))
        os.close(client._take_door_end())
        with harness.Door(process, client, None, stderr_file) as door:
            to_menu(client)
            client.send("2")
            client.wait_for(QUESTION, row=17)
            self.assertFalse(b"\xff" in client.output, "no telnet reaches the caller as text")
            hang_up_and_wait(self, door, client)
        self.assertTrue(session_log(node)[-1].endswith(
            " end: hang-up; 0 minutes in the door; exit code 0"), session_log(node)[-1])


def free_port():
    """A port on 127.0.0.1 that nothing listens on."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


class ConnectBack(unittest.TestCase):
    def listen(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(harness._scaled(10))
        self.addCleanup(listener.close)
        return listener, listener.getsockname()[1]

    def test_the_door_connects_to_the_bbs(self):
        cases = [("/CONNECT:%d", RawSocket), ("/connect:127.0.0.1:%d", RawSocket),
                 ("/CONNECT:localhost:%d", RawSocket), ("/TELNET /CONNECT:%d", TelnetClient)]
        for word, kind in cases:
            with self.subTest(word):
                listener, port = self.listen()
                node = Node()
                process, stderr_file = start_socket_door(node, (word % port).split())
                accepted, _ = listener.accept()
                client = accepted_terminal(kind, accepted)
                with harness.Door(process, client, None, stderr_file) as door:
                    client.wait_for(PRESS_ENTER, row=23, timeout=15)
                    if kind is RawSocket:
                        self.assertFalse(b"\xff" in client.output, "no telnet")
                    else:
                        self.assertIn((WILL, 1), client.commands, "the door negotiates")
                    client.send("\r")
                    client.wait_for(PRESS_ENTER, row=23)
                    client.send("\r")
                    client.wait_for(MENU, row=19)
                    hang_up_and_wait(self, door, client)
                self.assertTrue(node.was_written_back(), "DOOR.SYS written back at the hang-up")
                start = [line for line in session_log(node) if " start: " in line][0]
                self.assertRegex(start, r"(?i); connection a socket \(/CONNECT:[0-9a-z.:]+\)$")

    def test_a_connection_that_fails_is_a_configuration_error(self):
        port = free_port()
        cases = [
            ("/CONNECT:%d" % port, "the connection to 127.0.0.1 port %d failed: Connection "
                                   "refused" % port),
            ("/CONNECT:", "/CONNECT: names no port"),
            ("/CONNECT:127.0.0.1", "/CONNECT:127.0.0.1 names no port"),
            ("/CONNECT:99999", "/CONNECT:99999 names no port"),
        ]
        for word, message in cases:
            with self.subTest(word):
                node = Node(clock=harness.RealClock())
                started = time.monotonic()
                process, stderr_file = start_socket_door(node, [word])
                with harness.Door(process, harness.Terminal(), None, stderr_file) as door:
                    code = door.wait(timeout=5)
                    elapsed = time.monotonic() - started
                    self.assertNotEqual(code, 0)
                    self.assertLess(elapsed, harness._scaled(2.0))
                    self.assertIn("tavoli: Configuration error: " + message, door.stderr_text())
                self.assertIn(" error: Configuration error: " + message,
                              "\n".join(session_log(node)))
                self.assertFalse(node.was_written_back())


class LocalLogon(unittest.TestCase):
    def test_fd_puts_the_caller_on_standard_input_and_output(self):
        lines = list(DOOR_SYS_52)
        lines[0] = "COM0:"
        node = Node(door_sys=lines)
        with node.start() as door:
            to_menu(door.terminal)
            door.hangup()
            self.assertEqual(door.wait(), 0, door.describe())
        self.assertEqual(node.written_back()[0], "COM0:", "line 1 goes back as the BBS wrote it")
        self.assertRegex(start_line(node), re.escape("; connection standard input and output, "
                                                     "the terminal ") + r"/dev/pts/\d+ "
                         + re.escape("(/FD, although the drop file tells of a local logon)") + "$")

    def test_without_fd_com0_is_a_local_session(self):
        lines = list(DOOR_SYS_52)
        lines[0] = "COM0:"
        node = Node(door_sys=lines)
        terminal = harness.Terminal(encoding="utf-8")
        with node.start(args=(), terminal=terminal, term="xterm-256color") as door:
            terminal.wait_for("Press (ENTER) to Continue", timeout=15)
            self.assertEqual(terminal.cursor_requests, 0, "no caller to ask")
            door.hangup()
            self.assertEqual(door.wait(), 0, door.describe())
        self.assertTrue(start_line(node).endswith("; connection local"), start_line(node))


if __name__ == "__main__":
    unittest.main()

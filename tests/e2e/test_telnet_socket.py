"""The caller on a real TCP connection on 127.0.0.1, driven by a client that speaks telnet: the
door's standard input and output the socket ("/FD"), or a DOOR32.SYS naming the socket as a
descriptor the door inherits (the BBS has negotiated on it already: the door only answers). The client starts in line mode (it holds what its terminal sends
until ENTER, as a cooked telnet client does), answers the door's negotiation, reports its
window size, sends ENTER as CR NUL and doubles its 255s; it undoes the door's doubling. "/RAW"
turns telnet off.
"""

import os
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import MENU, PRESS_ENTER, Node  # noqa: E402

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA, TTYPE, NAWS = 1, 3, 24, 31
NAWS_REPORT = bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE])
INVALID = "is an Invalid selection!"
# A screen whose bytes 255 the client must see once each, with the byte after them.
OPEN_DAT = b"\x1b[2JA\xffB\xff\xffC\r\n"


class TelnetClient(harness.Terminal):
    """A harness terminal (pyte, code page 437) on the client end of a TCP connection."""

    def __init__(self, client, server):
        self.encoding = "cp437"
        self.answer_cursor_position = True
        self.transport = "socket"
        self.columns, self.lines = 80, 25
        self.cursor_requests = 0
        self.hung_up = False
        self._peers = []
        self._output = bytearray()
        import codecs
        self._decoder = codecs.getincrementaldecoder("cp437")("replace")
        self._screen = harness._BbsScreen(80, 25, self)
        self._stream = harness._BbsStream(self._screen)
        self._socket = client
        self._master = client.fileno()
        self.slave_name = None
        self._door_end = server.detach()
        os.set_blocking(self._master, False)
        self.line_mode = True
        self.pending = bytearray()
        self.commands = []  # every (verb, option) the door sent
        self._state = "data"
        self._verb = None
        self._options = set()

    def _raw_send(self, data):
        harness.Terminal.send(self, bytes(data))

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("cp437")
        wire = bytearray()
        for byte in data:
            wire += b"\r\0" if byte == 13 else bytes([byte] * (2 if byte == IAC else 1))
        if self.line_mode:
            self.pending += wire
            if b"\r" not in data:
                return
            wire, self.pending = self.pending, bytearray()
        self._raw_send(wire)

    def _negotiate(self, verb, option):
        self.commands.append((verb, option))
        if verb == WILL and option in (ECHO, SGA):
            if (verb, option) not in self._options:
                self._options.add((verb, option))
                self._raw_send([IAC, DO, option])
            if {(WILL, ECHO), (WILL, SGA)} <= self._options:
                self.line_mode = False
        elif verb == DO and option == NAWS:
            self._raw_send(bytes([IAC, WILL, NAWS]) + NAWS_REPORT)
        elif verb == DO and option == SGA:
            self._raw_send([IAC, WILL, SGA])
        elif verb == DO:
            self._raw_send([IAC, WONT, option])
        elif verb == WILL:
            self._raw_send([IAC, DONT, option])

    def _receive(self, chunk):
        data = bytearray()
        for byte in chunk:
            if self._state == "data":
                if byte == IAC:
                    self._state = "iac"
                else:
                    data.append(byte)
            elif self._state == "iac":
                if byte == IAC:
                    data.append(byte)
                    self._state = "data"
                elif byte in (WILL, WONT, DO, DONT):
                    self._verb, self._state = byte, "option"
                else:
                    self._state = "data"
            else:
                self._flush(data)
                data = bytearray()
                self._state = "data"
                self._negotiate(self._verb, byte)
        self._flush(data)

    def _flush(self, data):
        if data:
            super()._receive(bytes(data))


def tcp_pair():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    client = socket.create_connection(listener.getsockname())
    server, _ = listener.accept()
    listener.close()
    return client, server


def start_with_door32(node, server_fd, args=()):
    """tavoli TAVOLI.CFG with a DOOR32.SYS naming the inherited socket; standard input and
    output are /dev/null, as a BBS's socket door has them."""
    environment = dict(os.environ)
    environment.update(node.clock.environment())
    harness.allow_preload(environment)
    environment.pop("TAVOLI_CONSOLE", None)
    stderr_file = tempfile.TemporaryFile()
    with open(os.devnull, "r+b") as null:
        node.clock.started()
        process = subprocess.Popen([harness.BINARY, str(node.config)] + list(args),
                                   cwd=str(node.door_dir), env=environment, stdin=null,
                                   stdout=null, stderr=stderr_file, pass_fds=(server_fd,),
                                   start_new_session=True)
    return process, stderr_file


def door32_lines(handle):
    return ["2", str(handle), "115200", "Synchronet 3.19", "5", "Carol Caller", "carol", "50",
            "45", "1", "1"]


class TelnetSocket(unittest.TestCase):
    def play_to_the_menu(self, client):
        client.wait_for(PRESS_ENTER, row=23, timeout=15)
        self.assertTrue(client.line_mode is False, "asked for character mode")
        self.assertEqual(client.cursor_requests, 2, "ANSI found, then the character set")
        client.send("\r")
        client.wait_for("A\xa0B\xa0\xa0C")
        self.assertIn(b"A\xffB\xff\xffC", client.output, "every 255 doubled on the wire")
        client.wait_for(PRESS_ENTER, row=23)
        client.send("\r")
        client.wait_for(MENU, row=19)

    def check_at_the_menu(self, client):
        # A window-size report and telnet commands are no keys.
        client._raw_send(NAWS_REPORT + bytes([IAC, 241, IAC, WILL, TTYPE]))
        client.wait_quiet(0.3)
        self.assertNotIn(INVALID, client.text())
        self.assertEqual(client.commands.count((DONT, TTYPE)), 1, "refused once")
        client._raw_send(bytes([IAC, WILL, TTYPE]))
        client.wait_quiet(0.3)
        self.assertEqual(client.commands.count((DONT, TTYPE)), 1, "no negotiation loop")
        # The data byte 255, sent as IAC IAC, is a byte of its own (the menu takes no 8-bit
        # keys): the key after it is not swallowed.
        client.send(b"\xffx")
        client.wait_for(INVALID, row=19)

    def negotiation_seen(self, client):
        for command in ((WILL, ECHO), (WILL, SGA), (DO, SGA), (DO, NAWS)):
            self.assertIn(command, client.commands)

    def test_standard_input_and_output_a_socket(self):
        node = Node(extra={"OPEN.DAT": OPEN_DAT})
        client_socket, server = tcp_pair()
        client = TelnetClient(client_socket, server)
        # The client's own offer before any negotiation: the door refuses it.
        client._raw_send([IAC, WILL, TTYPE])
        with node.start(terminal=client) as door:
            self.play_to_the_menu(client)
            self.negotiation_seen(client)
            self.check_at_the_menu(client)
            client.close()
            self.assertEqual(door.wait(timeout=10), 0)
        self.assertTrue(node.was_written_back(), "the hang-up ends the session as on a pty")

    def test_door32_names_an_inherited_socket(self):
        client_socket, server = tcp_pair()
        node = Node(door_sys=None, extra={"OPEN.DAT": OPEN_DAT})
        drop_file = node.node_dir / "door32.sys"
        client = TelnetClient(client_socket, server)
        client.line_mode = False  # the BBS has negotiated character mode with the client
        handle = client._door_end
        harness.write_lines(drop_file, door32_lines(handle), line_end="\n")
        node.write_config(node.node_dir / "DOOR32.SYS")
        written = drop_file.read_bytes()
        process, stderr_file = start_with_door32(node, handle)
        os.close(client._take_door_end())
        door = harness.Door(process, client, None, stderr_file)
        with door:
            self.play_to_the_menu(client)
            self.assertEqual(client.commands, [], "the BBS's negotiation is not opened again")
            self.check_at_the_menu(client)
            started = time.monotonic()
            client.close()
            self.assertEqual(door.wait(timeout=10), 0)
            self.assertLess(time.monotonic() - started, harness._scaled(1.0), "hang-up seen")
        self.assertEqual(drop_file.read_bytes(), written, "nothing written back")
        log = (node.door_dir / "TAVOLI.LOG").read_text("cp437")
        self.assertIn("drop file DOOR32.SYS %s; connection a socket\n" % drop_file, log)

    def test_an_orderly_close_after_a_paste_of_dropped_keys_is_a_hang_up(self):
        # A megabyte that the menu drops key by key (no byte 255, which telnet doubles), then
        # the client's FIN while most of it still waits in the door's socket.
        for what, paste in (("NUL bytes", b"\0" * (1 << 20)),
                            ("bytes above 127", bytes(range(128, 255)) * 8256)):
            with self.subTest(what):
                node = Node(extra={"OPEN.DAT": OPEN_DAT})
                client_socket, server = tcp_pair()
                client = TelnetClient(client_socket, server)
                with node.start(terminal=client) as door:
                    self.play_to_the_menu(client)
                    self.paste(client_socket, paste)
                    remote_bbs.ends_within(
                        self, door, lambda: client_socket.shutdown(socket.SHUT_WR),
                        "FIN after a pasted megabyte of %s" % what)
                self.assertTrue(node.was_written_back())

    def paste(self, client_socket, data):
        """Hands data to the kernel as fast as it takes it."""
        view = memoryview(data)
        deadline = time.monotonic() + harness._scaled(60)
        while view and time.monotonic() < deadline:
            select.select([], [client_socket], [], 0.1)
            try:
                view = view[client_socket.send(view[:1 << 16]):]
            except BlockingIOError:
                pass
        self.assertEqual(len(view), 0, "the door did not take the paste")

    def test_raw_turns_telnet_off(self):
        node = Node(extra={"OPEN.DAT": OPEN_DAT})
        client_socket, server = tcp_pair()
        with node.start(args=("/FD", "/RAW"), terminal=RawSocket(client_socket, server)) as door:
            terminal = door.terminal
            terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
            self.assertNotIn(bytes([IAC]), terminal.output, "no negotiation")
            terminal.send("\r")
            terminal.wait_for_output(b"A\xffB\xff\xffC")
            self.assertNotIn(b"\xff\xff\xff", terminal.output)


class RawSocket(TelnetClient):
    """A TCP connection without telnet: bytes as they are, ENTER a plain CR."""

    def __init__(self, client, server):
        super().__init__(client, server)
        self.line_mode = False

    def send(self, data):
        self._raw_send(data.encode("cp437") if isinstance(data, str) else data)

    def _receive(self, chunk):
        self._flush(chunk)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""A caller on a BBS's telnet line, for the door's Windows test.

  door_caller.py connect PORT-FILE WORK-DIR [raw|hang-up]
      waits for the port a launcher listens on (written in PORT-FILE),
      connects to it on 127.0.0.1 and types memberapp's artist application
      (raw: to a door on standard input and output, whose line is no
      telnet line; hang-up: the caller goes in the references, the file open).
  door_caller.py native WORK-DIR BAUD PROGRAM [ARGUMENT...]
      the same with the native door: takes the connection itself, writes
      WORK-DIR/DOOR32.SYS with the accepted socket's descriptor, starts
      PROGRAM in WORK-DIR with the socket inherited, and exits with its
      exit code.

The caller types each answer a character at a time, as a quick typist
does, and waits for the door's answer to each Enter before the next.  On a
telnet line it leaves the door's commands unanswered (the door takes the
line as a raw telnet line) and ends when the door closes the connection.  What it
received goes to WORK-DIR/received.bin.
"""
import os
import socket
import subprocess
import sys
import time

KEY_GAP_S = 0.01    # between the keys of an answer
QUIET_S = 0.15      # the screen's answer to an Enter is complete
STEP_WAIT_S = 10.0  # the most a step waits for its answer
END_WAIT_S = 30.0   # the most the end waits for the door to close


def steps():
    """memberapp's artist application: the choice, the form, each answer."""
    yield b"a\r"
    yield b"\x1b[A"
    for i in range(30):
        yield b"Answer %d, ok\r" % i
    yield b"\r"
    yield b"\x1b"


class Line:
    def __init__(self, sock, telnet):
        self.sock = sock
        self.telnet = telnet
        self.received = bytearray()
        self.closed = False

    def read_for(self, most_s, quiet_s=None):
        """Reads until `quiet_s` pass without a byte, or `most_s` in all."""
        end = time.monotonic() + most_s
        last = time.monotonic()
        while not self.closed:
            now = time.monotonic()
            quiet = quiet_s is not None and self.received and now - last >= quiet_s
            if now >= end or quiet:
                return
            wait = end - now
            if quiet_s is not None:
                wait = min(wait, quiet_s - (now - last))
            self.sock.settimeout(max(wait, 0.001))
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            except ConnectionError:
                data = b""
            if not data:
                self.closed = True
                return
            self.received += data
            last = time.monotonic()

    def type(self, keys):
        for b in keys:
            # Telnet: an Enter is CR NUL.
            self.sock.sendall(b"\r\0" if b == 13 and self.telnet else bytes([b]))
            self.read_for(KEY_GAP_S)


HANG_UP_STEP = 26  # in the references, with the file open


def session(sock, work, telnet=True, hang_up=False):
    line = Line(sock, telnet)
    line.read_for(STEP_WAIT_S, 0.001)  # until the door has started and sent
    line.read_for(STEP_WAIT_S, QUIET_S)  # the opening screen
    for n, keys in enumerate(steps()):
        if hang_up and n == HANG_UP_STEP:
            return 0
        line.type(keys)
        line.read_for(STEP_WAIT_S, QUIET_S)
    line.read_for(END_WAIT_S)
    with open(os.path.join(work, "received.bin"), "wb") as f:
        f.write(line.received)
    if not line.closed:
        print("door_caller: the door did not close the connection", file=sys.stderr)
        return 1
    return 0


def connect(port_file, work, how):
    end = time.monotonic() + 60
    while not os.path.exists(port_file):
        if time.monotonic() > end:
            print("door_caller: no port file " + port_file, file=sys.stderr)
            return 1
        time.sleep(0.05)
    with open(port_file) as f:
        port = int(f.read().strip())
    with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
        return session(sock, work, how != "raw", how == "hang-up")


def native(work, baud, argv):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.create_connection(listener.getsockname(), timeout=10)
    door, _ = listener.accept()
    listener.close()
    fd = door.fileno()
    with open(os.path.join(work, "DOOR32.SYS"), "wb") as f:
        f.write(b"2\r\n%d\r\n%s\r\nTest BBS 1.0\r\n1\r\nJane Doe\r\nCool/Cat\r\n100\r\n60\r\n1\r\n7\r\n"
                % (fd, baud.encode()))
    process = subprocess.Popen(argv, cwd=work, pass_fds=(fd,))
    door.close()
    status = session(caller, work)
    caller.close()
    code = process.wait(timeout=END_WAIT_S)
    return code if status == 0 else 1


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == "connect":
        return connect(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) == 5 else "")
    if len(sys.argv) >= 5 and sys.argv[1] == "native":
        return native(sys.argv[2], sys.argv[3], sys.argv[4:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())

"""Runs a built binary on a pseudo-terminal of its own, for terminals whose
bytes tmux would not show as sent (CP437, Latin-1): the test reads the bytes
the program writes and types bytes as that terminal would send them. The
program is found and ended by the pid this module started."""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import termios
import time


class PtySession:
    def __init__(self, command, cwd, env, rows=25, cols=80):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": cwd}
        full_env.update(env)
        self.proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=full_env,
                                     close_fds=True, start_new_session=True)
        os.close(slave)
        self.output = b""

    def read_until(self, text, timeout=20.0):
        """Reads until the bytes written since the start hold text, and then
        until the program has been quiet for a moment; all it wrote."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.3)
            if not ready:
                if text in self.output:
                    return self.output
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                break
            if not data:
                break
            self.output += data
        raise AssertionError("%r did not come; the last bytes: %r" % (text, self.output[-400:]))

    def read_for(self, seconds):
        """Reads what the program writes for a while; all it wrote."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return self.output
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return self.output
            if not data:
                return self.output
            self.output += data

    def type(self, data):
        os.write(self.master, data)

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)
        os.close(self.master)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

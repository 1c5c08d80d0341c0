#!/usr/bin/env python3
"""Makes the seeds of the stidriver_device_replies and emulatord_connection fuzz targets from
real exchanges with the emulator daemon.

For each seed an emulator daemon is started, and the device-replies target (its replay build)
runs its client session with the port pointed at a recording proxy in front of the daemon. The
daemon's reply frames, behind the seed's 16-byte head, make the device-replies seed; the
driver's request frames make the connection seed.

Run from the repository's top folder after building emulatord and fuzz_stidriver_device_replies
in a test build:  stidriver/fuzz/record_exchanges.py build/test   (the seeds are committed).
"""
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/test"
DEVICE_SEEDS = "stidriver/corpus/stidriver_device_replies"
CONNECTION_SEEDS = "tools/emulatord/corpus/emulatord_connection"


def head(usb, sheets=2, flags=0, two=False, back=False, w0=(0, 0, 1), w1=(0, 0, 0), piece=4096):
    """The target's input head: transport, sheet count, flags, windows and piece size."""
    b = bytearray(16)
    b[0] = 1 if usb else 0
    b[1] = sheets
    b[2] = flags
    b[3] = (1 if two else 0) | (2 if back else 0)
    b[4:7] = bytes(w0)
    b[7:10] = bytes(w1)
    b[10:12] = struct.pack("<H", piece - 1)
    return bytes(b)


# Window bytes: composition (0 bw, 1 grey, 2 colour), compression (0 none, 1 group 4 code,
# 2 and 3 JPEG; 0x10 the driver encodes group 4), resolution (low 2 bits: 50 to 200 dpi) and
# size (bits 4-5 width, 6-7 length, half inches).
SEEDS = {
    "usb_bilevel": head(True, w0=(0, 0, 0x01)),
    "scsi_grey_jpeg": head(False, w0=(1, 2, 0x01)),
    "usb_colour_jpeg_and_back_grey": head(True, two=True, back=True, w0=(2, 3, 0x00), w1=(1, 0, 0x00), piece=16384),
    "scsi_bilevel_group4_by_the_driver": head(False, w0=(0, 0x10, 0x11), piece=1000),
    "usb_two_front_windows_header_first": head(True, flags=4, two=True, w0=(1, 0, 0x00), w1=(0, 0, 0x01)),
}


def read_frame(sock):
    head = b""
    while len(head) < 4:
        chunk = sock.recv(4 - len(head))
        if not chunk:
            return None
        head += chunk
    (n,) = struct.unpack("<I", head)
    body = b""
    while len(body) < n:
        chunk = sock.recv(n - len(body))
        if not chunk:
            return None
        body += chunk
    return head + body


class Proxy:
    """Forwards each connection to the daemon and keeps the frames of both directions."""

    def __init__(self, path, daemon):
        self.daemon = daemon
        self.requests, self.replies = [], []
        self.lock = threading.Lock()
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(8)
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            client, _ = self.server.accept()
            threading.Thread(target=self.serve, args=(client,), daemon=True).start()

    def serve(self, client):
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        upstream.connect(self.daemon)
        while True:
            request = read_frame(client)
            if request is None:
                break
            upstream.sendall(request)
            reply = read_frame(upstream)
            if reply is None:
                break
            with self.lock:
                self.requests.append(request)
                self.replies.append(reply)
            client.sendall(reply)
        client.close()
        upstream.close()


def main():
    os.makedirs(DEVICE_SEEDS, exist_ok=True)
    os.makedirs(CONNECTION_SEEDS, exist_ok=True)
    target = os.path.join(BUILD, "bin", "fuzz_stidriver_device_replies")
    with tempfile.TemporaryDirectory() as tmp:
        for i, (name, seed_head) in enumerate(SEEDS.items()):
            daemon_path = os.path.join(tmp, "emu%d.sock" % i)
            daemon = subprocess.Popen([os.path.join(BUILD, "bin", "emulatord"), "--socket", daemon_path],
                                      stdout=subprocess.PIPE)
            assert daemon.stdout.readline().startswith(b"ready")
            proxy = Proxy(os.path.join(tmp, "proxy%d.sock" % i), daemon_path)
            head_file = os.path.join(tmp, name)
            with open(head_file, "wb") as f:
                f.write(seed_head)
            env = dict(os.environ, PELMO_DEVICE_SOCKET=proxy.server.getsockname())
            subprocess.run([target, head_file], env=env, check=True, stdout=subprocess.DEVNULL)
            daemon.terminate()
            daemon.wait()
            with proxy.lock:
                with open(os.path.join(DEVICE_SEEDS, name), "wb") as f:
                    f.write(seed_head + b"".join(proxy.replies))
                with open(os.path.join(CONNECTION_SEEDS, name), "wb") as f:
                    f.write(b"".join(proxy.requests))
                print("%s: %d exchanges, %d reply bytes" % (name, len(proxy.replies),
                                                            sum(map(len, proxy.replies))))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""batch_download.py over an emulated slow link, for kernels without netem (not a test).

Run inside a network namespace of its own, as root:

    unshare -n bench/slow_link.py 0.15 --build-dir build --servers vsftpd --loads 6,7

The FTP server runs in a second network namespace, joined to this one by two TUN devices (10.77.0.1 here,
10.77.0.2 there) and a relay that holds every IP packet, data and acknowledgements alike, for the given seconds
each way: 0.15 makes a 300 ms round trip. Both sides of the benchmark, the program and curl, go over it. The
connect time to the far side is printed first, as a check of the emulation. Only vsftpd is served over it.
"""
import ctypes
import fcntl
import heapq
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import batch_download  # noqa: E402

CLONE_NEWNET = 0x40000000
TUNSETIFF = 0x400454CA
IFF_TUN, IFF_NO_PI = 0x0001, 0x1000
NEAR, FAR = "10.77.0.1", "10.77.0.2"


def open_tun(name):
    fd = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(fd, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TUN | IFF_NO_PI))
    return fd


def relay(near, far, delay):
    pending = []  # (due, order, to, packet)
    order = 0
    while True:
        timeout = max(0.0, pending[0][0] - time.monotonic()) if pending else 1.0
        ready, _, _ = select.select([near, far], [], [], timeout)
        now = time.monotonic()
        for fd in ready:
            order += 1
            heapq.heappush(pending, (now + delay, order, far if fd == near else near, os.read(fd, 65535)))
        while pending and pending[0][0] <= time.monotonic():
            _, _, to, packet = heapq.heappop(pending)
            os.write(to, packet)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: slow_link.py SECONDS_EACH_WAY [batch_download.py options]")
    delay = float(sys.argv[1])
    sys.argv = [sys.argv[0]] + sys.argv[2:]
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    far_holder = subprocess.Popen(["unshare", "-n", "sleep", "3600"])
    scratch = tempfile.mkdtemp(prefix="slow-link-")
    try:
        time.sleep(0.3)
        far_ns_path = "/proc/%d/ns/net" % far_holder.pid
        home_ns = os.open("/proc/self/ns/net", os.O_RDONLY)
        far_ns = os.open(far_ns_path, os.O_RDONLY)
        near = open_tun("tunNear")
        if libc.setns(far_ns, CLONE_NEWNET) != 0:
            sys.exit("setns failed")
        far = open_tun("tunFar")
        if libc.setns(home_ns, CLONE_NEWNET) != 0:
            sys.exit("setns failed")
        there = ["nsenter", "--net=" + far_ns_path]
        for prefix, device, address in (([], "tunNear", NEAR), (there, "tunFar", FAR)):
            subprocess.check_call(prefix + ["ip", "link", "set", "lo", "up"])
            subprocess.check_call(prefix + ["ip", "addr", "add", address + "/24", "dev", device])
            subprocess.check_call(prefix + ["ip", "link", "set", device, "up"])
        threading.Thread(target=relay, args=(near, far, delay), daemon=True).start()

        wrapper = os.path.join(scratch, "vsftpd-far")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec nsenter --net=%s %s "$@"\n' % (far_ns_path, batch_download.VSFTPD))
        os.chmod(wrapper, 0o755)
        batch_download.VSFTPD = wrapper
        batch_download.Addresses.take = lambda self: FAR
        # The test server listens on loopback only: over the link, the start-up split runs against vsftpd too.
        batch_download.TestServer = batch_download.Vsftpd

        start = time.monotonic()
        try:
            socket.create_connection((FAR, 9), timeout=3).close()
        except OSError:
            pass  # refused is the answer wanted: one round trip
        print("connect round trip to the far side: %.0f ms" % ((time.monotonic() - start) * 1000), flush=True)
        batch_download.main()
    finally:
        far_holder.kill()
        far_holder.wait()
        for name in os.listdir(scratch):
            os.unlink(os.path.join(scratch, name))
        os.rmdir(scratch)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# FTP server for the tests: plays the terminal's FTP side over one folder, on a loopback address only
# (127.0.0.1 unless --host names another address of 127.0.0.0/8).
# Prints "PORT <n>" once it listens. It ends when its standard input closes (the test process went away)
# or after --max-seconds, so a crashed test never leaves it behind.
# With --armed-by-signal the hostile behaviours (pace, silence, endless listing or fetch, data connections that
# never open, dropped connections, over-long or closing replies, slow or stopped reads of a put, small receive
# buffers) wait for SIGUSR2: the session is set up as a sound
# terminal's, then turns hostile.
import argparse
import logging
import os
import signal
import socket
import struct
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS, FilesystemError
from pyftpdlib.handlers import ActiveDTP, BufferedIteratorProducer, DTPHandler, FTPHandler
from pyftpdlib.ioloop import RetryError
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer, ThreadedFTPServer


class BackslashFS(AbstractedFS):
    """The terminal writes its paths with backslashes (\\SWAP\\, ..\\SWAP); the folder uses slashes."""

    def ftpnorm(self, ftppath):
        return super().ftpnorm(ftppath.replace("\\", "/"))


class PacedDTPHandler(DTPHandler):
    """A data channel that moves at most `rate` bytes a second either way (0: as fast as it can) and, once
    `silent_after` bytes are out (-1: never), sends nothing more, keeping the connection open: a crawling or
    stalled terminal."""
    rate = 0
    silent_after = -1

    def __init__(self, sock, cmd_channel):
        if not hostility.armed:
            self.rate = 0
            self.silent_after = -1
        super().__init__(sock, cmd_channel)
        self._paced_sent = 0
        self._paced_received = 0
        self._paced_start = time.monotonic()
        self._paced_timer = None
        if self.rate > 0:
            self.ac_in_buffer_size = max(1, min(self.ac_in_buffer_size, self.rate // 10))

    def use_sendfile(self):
        return False

    def _pause(self, seconds):
        self.del_channel()
        if seconds is None:
            return  # silent for good
        if self._paced_timer is not None and not self._paced_timer.cancelled:
            self._paced_timer.cancel()

        def resume():
            if not self._closed:
                self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)

        self._paced_timer = self.ioloop.call_later(seconds, resume, _errback=self.handle_error)

    def send(self, data):
        room = len(data)
        if self.silent_after >= 0:
            room = min(room, self.silent_after - self._paced_sent)
            if room <= 0:
                self._pause(None)
                return 0
        if self.rate > 0:
            elapsed = time.monotonic() - self._paced_start
            # A burst of a tenth of a second at most, so the rate holds over any second.
            allowed = int(elapsed * self.rate) + max(1, self.rate // 10) - self._paced_sent
            if allowed <= 0:
                self._pause(max(0.01, (self._paced_sent - elapsed * self.rate) / self.rate))
                return 0
            room = min(room, allowed)
        sent = super().send(data[:room])
        self._paced_sent += sent
        return sent

    def recv(self, buffer_size):
        chunk = super().recv(buffer_size)
        if self.rate > 0 and chunk:
            self._paced_received += len(chunk)
            ahead = self._paced_received / self.rate - (time.monotonic() - self._paced_start)
            if ahead > 0:
                self._pause(ahead)
        return chunk

    def close(self):
        if self._paced_timer is not None and not self._paced_timer.cancelled:
            self._paced_timer.cancel()
        super().close()


class SteppedReadDTPHandler(PacedDTPHandler):
    """A data channel that takes what the client sends `read_bytes` at a time, one step every `read_every`
    seconds (a step short of its bytes goes on reading as they come), and nothing more once `read_stop_after`
    bytes are in (-1: never), keeping the connection open: a terminal that takes a put slowly but steadily, or
    stops taking it."""
    read_bytes = 0
    read_every = 0.0
    read_stop_after = -1

    def __init__(self, sock, cmd_channel):
        if not hostility.armed:
            self.read_bytes = 0
            self.read_stop_after = -1
        super().__init__(sock, cmd_channel)
        self._stepped_received = 0
        self._step_received = 0
        # Steps keep to their cadence from the start: a timer the loop serves late does not slow the terminal.
        self._stepped_next = time.monotonic()
        if self.read_bytes > 0:
            self.ac_in_buffer_size = self.read_bytes

    def recv(self, buffer_size):
        if self.read_stop_after >= 0:
            room = self.read_stop_after - self._stepped_received
            if room <= 0:
                self._pause(None)
                raise RetryError
            buffer_size = min(buffer_size, room)
        if self.read_bytes > 0:
            buffer_size = min(buffer_size, self.read_bytes - self._step_received)
        chunk = super().recv(buffer_size)
        self._stepped_received += len(chunk)
        self._step_received += len(chunk)
        if self.read_bytes > 0 and self._step_received >= self.read_bytes:
            self._step_received = 0
            self._stepped_next = max(self._stepped_next + self.read_every, time.monotonic() - self.read_every)
            self._pause(max(0.0, self._stepped_next - time.monotonic()))
        return chunk


class SmallBufferActiveDTP(ActiveDTP):
    """Gives every data socket the server opens the receive buffer `rcvbuf` before it connects, as the small one of
    an embedded terminal's stack."""
    rcvbuf = 0

    def create_socket(self, family, type):
        super().create_socket(family, type)
        if self.rcvbuf > 0 and hostility.armed:
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, self.rcvbuf)


class ForeignSourceActiveDTP(ActiveDTP):
    """Opens every active data connection from the address `source` instead of the server's own: another host
    that reached the client's data port first."""
    source = ""

    def connect_af_unspecified(self, addr, source_address=None):
        if hostility.armed and self.source:
            source_address = (self.source, 0)
        return super().connect_af_unspecified(addr, source_address)


class Hostility:
    """Whether the hostile behaviours apply yet (a data connection takes what holds when it opens)."""
    armed = True


hostility = Hostility()


def endless_listing():
    number = 0
    while True:
        number += 1
        yield ("-rw-r--r--   1 owner    group        1024 Jan 01 00:00 FILE%06d.BIN\r\n" % number).encode()


def endless_bytes():
    chunk = bytes(range(256)) * 256
    while True:
        yield chunk


def file_then_extra(fd, extra):
    """A file's bytes, then `extra` bytes more: a file larger than its listing said."""
    try:
        while True:
            chunk = fd.read(65536)
            if not chunk:
                break
            yield chunk
    finally:
        fd.close()
    while extra > 0:
        part = min(extra, 65536)
        extra -= part
        yield b"+" * part


def file_head(fd, limit):
    """A file's first `limit` bytes, as if that were all of it: a fetch cut short that still ends with 226."""
    try:
        while limit > 0:
            chunk = fd.read(min(65536, limit))
            if not chunk:
                break
            limit -= len(chunk)
            yield chunk
    finally:
        fd.close()


def nth_reply(text):
    """VERB:N:CODE, as --reply-at-nth takes it."""
    verb, occurrence, code = text.split(":")
    return verb.upper(), int(occurrence), int(code)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--log", required=True, help="file that receives every command line, one a line")
    parser.add_argument("--max-seconds", type=float, default=300.0)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0: a free port")
    parser.add_argument("--threaded", action="store_true",
                        help="one thread per connection instead of one event loop for all (no SIGUSR1 hang-up)")
    parser.add_argument("--never-open-data", action="store_true",
                        help="accept PORT but never connect: transfers wait for a data connection that never comes")
    parser.add_argument("--stor-never-opens-data", action="store_true",
                        help="a PORT is connected only once the command it is for comes, and never for a STOR: the "
                             "STOR is answered 150 (the file created) and its data connection never comes")
    parser.add_argument("--early-preliminary-reply", action="store_true",
                        help="with --never-open-data: send the next transfer's 150 reply together with PORT's")
    parser.add_argument("--data-rate", type=int, default=0,
                        help="bytes a second every data connection moves at most (LIST, RETR, STOR); 0: no limit")
    parser.add_argument("--data-silent-after", type=int, default=-1,
                        help="bytes after which a data connection sends nothing more and stays open; -1: never")
    parser.add_argument("--endless-listing", action="store_true", help="LIST sends lines and never ends")
    parser.add_argument("--listing", help="file whose bytes answer every LIST, whatever the folder holds")
    parser.add_argument("--armed-by-signal", action="store_true",
                        help="serve as a sound terminal until SIGUSR2, then turn hostile (logs #armed)")
    parser.add_argument("--refuse", action="append", default=[],
                        help="command lines starting with this are answered 550 and not carried out (repeatable)")
    parser.add_argument("--endless-retr", action="append", default=[], metavar="NAME",
                        help="RETR of this name (as sent) sends bytes for ever, paced by --data-rate (repeatable)")
    parser.add_argument("--retr-extra", type=int, default=0, metavar="N",
                        help="every RETR sends N bytes more than the file holds (not armed: always)")
    parser.add_argument("--drop-at", action="append", default=[], metavar="VERB",
                        help="on this command the server closes the control connection unanswered (repeatable)")
    parser.add_argument("--long-reply-at", action="append", default=[], metavar="VERB",
                        help="this command is answered with one reply line of 1 MiB, then nothing (repeatable)")
    parser.add_argument("--closing-reply-at", action="append", default=[], metavar="VERB",
                        help="this command is answered 421 and the control connection closed (repeatable)")
    # Fetches and replies that differ from what the terminal holds.
    parser.add_argument("--retr-stop-after", type=int, default=-1, metavar="N",
                        help="every RETR sends at most N bytes of the file, then 226 (SIZE stays true); -1: all")
    parser.add_argument("--reply-at-nth", action="append", default=[], type=nth_reply, metavar="VERB:N:CODE",
                        help="the Nth command of this verb is answered CODE instead of carried out; 421 also "
                             "closes the control connection (repeatable)")

    parser.add_argument("--silent-at", action="append", default=[], metavar="VERB",
                        help="this command is neither answered nor carried out, the connection kept (repeatable)")

    parser.add_argument("--stor-read-bytes", type=int, default=0,
                        help="an upload's data is read this many bytes at a time (0: as it comes)")
    parser.add_argument("--stor-read-every-ms", type=int, default=0,
                        help="with --stor-read-bytes: one read every this many milliseconds")
    parser.add_argument("--stor-stop-after", type=int, default=-1,
                        help="an upload's data is no longer read after this many bytes, the connection left open")
    parser.add_argument("--stor-break-after", type=int, default=-1, metavar="N",
                        help="an upload's data connection is broken off once N bytes are in (kept in the file); "
                             "0: as the STOR comes, before its 1xx reply (the file is created empty); -1: never")
    parser.add_argument("--stor-break-reply", type=int, default=426, metavar="CODE",
                        help="with --stor-break-after: the reply to the broken-off upload")
    parser.add_argument("--stor-break-reset", action="store_true",
                        help="with --stor-break-after: the data connection is closed with a reset")
    parser.add_argument("--stor-break-at", type=int, default=0, metavar="N",
                        help="with --stor-break-after: only the Nth upload (over every connection); 0: every one")
    parser.add_argument("--stor-break-removes", action="store_true",
                        help="with --stor-break-after: the terminal removes the broken-off file before its reply")
    parser.add_argument("--stor-half-close", action="store_true",
                        help="an upload's data connection is half-closed (SHUT_WR) as its STOR comes, before the 1xx "
                             "reply, and read from 100 ms later on")
    parser.add_argument("--data-rcvbuf", type=int, default=0,
                        help="receive buffer (SO_RCVBUF) of every data socket, set before it connects; 0: the system's")
    parser.add_argument("--stor-endless-reply", action="store_true",
                        help="an upload's final reply never ends: a continuation line every 200 ms instead")
    parser.add_argument("--stor-no-final-reply", action="store_true",
                        help="an upload is taken whole and stored, and its final reply never sent")
    parser.add_argument("--data-from", default="", metavar="HOST",
                        help="open active data connections from this loopback address instead of the server's")
    args = parser.parse_args()
    silent_at = {verb.upper() for verb in args.silent_at}
    drop_at = {verb.upper() for verb in args.drop_at}
    long_reply_at = {verb.upper() for verb in args.long_reply_at}
    closing_reply_at = {verb.upper() for verb in args.closing_reply_at}
    if not args.host.startswith("127.") or not 0 <= args.port <= 65535:
        sys.exit("loopback addresses and TCP ports only")

    logging.basicConfig(level=logging.ERROR)
    log = open(args.log, "a", encoding="utf-8", errors="replace")
    lock = threading.Lock()

    class Handler(FTPHandler):
        abstracted_fs = BackslashFS
        permit_foreign_addresses = False
        banner = "terminal ready"
        auth_failed_timeout = 0.05

        def log_line(self, text):
            with lock:
                log.write(text + "\n")
                log.flush()

        raw_arg = ""

        def pre_process_command(self, line, cmd, arg):
            self.log_line(line)
            if hostility.armed and cmd in drop_at:
                self.log_line("#dropped")
                self.close()
                return
            if hostility.armed and cmd in long_reply_at:
                self.log_line("#long-reply")
                self.push("550 " + "x" * (1024 * 1024 - 6) + "\r\n")
                return
            if hostility.armed and cmd in closing_reply_at:
                self.log_line("#closing-reply")
                self.respond("421 Terminal busy: closing control connection.")
                self.close_when_done()
                return
            if hostility.armed and cmd in silent_at:
                self.log_line("#silent")
                return
            if any(line.startswith(prefix) for prefix in args.refuse):
                self.respond("550 Refused.")
                return
            self.raw_arg = arg
            self.raw_cmd = cmd
            if self.deferred_port is not None and cmd in ("RETR", "LIST", "NLST", "MLSD", "STOR", "APPE", "STOU"):
                deferred, self.deferred_port = self.deferred_port, None
                if cmd == "STOR":
                    self.log_line("#stor-data-never-opened")
                else:
                    self.port_reply_held = True
                    FTPHandler.ftp_PORT(self, deferred)
            super().pre_process_command(line, cmd, arg)

        deferred_port = None
        port_reply_held = False

        preliminary_sent = False

        def respond(self, resp, *rest, **named):
            # The transfer's 1xx reply went out early with PORT's: a terminal sends it once.
            if self.preliminary_sent and resp.startswith("150"):
                self.preliminary_sent = False
                return
            if args.stor_no_final_reply and hostility.armed and resp.startswith("226") and self.raw_cmd == "STOR":
                self.log_line("#no-final-reply")
                return
            # A deferred PORT's connection: the PORT was answered when it came.
            if self.port_reply_held and resp.startswith("200 Active data connection established."):
                self.port_reply_held = False
                return
            if args.stor_endless_reply and hostility.armed and resp.startswith("226") and self.raw_cmd == "STOR":
                self.log_line("#endless-reply")
                self.chatter()
                return
            super().respond(resp, *rest, **named)

        raw_cmd = ""

        def chatter(self):
            if getattr(self, "_closed", False):
                return
            self.push("226-Still writing the file.\r\n")
            self.ioloop.call_later(0.2, self.chatter)

        def on_disconnect(self):
            self.log_line("#disconnect")

        if args.listing:
            def ftp_LIST(self, path):
                with open(args.listing, "rb") as canned:
                    self.push_dtp_data(canned.read(), isproducer=False, cmd="LIST")
                return path

        if args.never_open_data:
            def ftp_PORT(self, line):
                if not hostility.armed:
                    return super().ftp_PORT(line)
                if args.early_preliminary_reply:
                    # The transfer command's 1xx reply goes out with this one, so the client finds it already
                    # there when it sends the command.
                    self.respond("200 Active data connection established.\r\n"
                                 "150 File status okay. About to open data connection.")
                    self.preliminary_sent = True
                    return
                self.respond("200 Active data connection established.")

        if args.stor_never_opens_data:
            def ftp_PORT(self, line):
                if not hostility.armed:
                    return super().ftp_PORT(line)
                self.deferred_port = line
                self.respond("200 PORT command successful.")

        if args.data_rate > 0 or args.data_silent_after >= 0:
            dtp_handler = type("Paced", (PacedDTPHandler,),
                               {"rate": args.data_rate, "silent_after": args.data_silent_after})

        if args.stor_read_bytes > 0 or args.stor_stop_after >= 0:
            dtp_handler = type("SteppedRead", (SteppedReadDTPHandler,),
                               {"rate": args.data_rate, "silent_after": args.data_silent_after,
                                "read_bytes": args.stor_read_bytes, "read_every": args.stor_read_every_ms / 1000.0,
                                "read_stop_after": args.stor_stop_after})

        if args.data_rcvbuf > 0:
            active_dtp = type("SmallBuffer", (SmallBufferActiveDTP,), {"rcvbuf": args.data_rcvbuf})

        if args.data_from:
            if not args.data_from.startswith("127."):
                sys.exit("loopback addresses only")
            active_dtp = type("FromElsewhere", (ForeignSourceActiveDTP, SmallBufferActiveDTP),
                              {"source": args.data_from, "rcvbuf": args.data_rcvbuf})

        if args.endless_listing:
            def ftp_LIST(self, path):
                if not hostility.armed:
                    return super().ftp_LIST(path)
                self.push_dtp_data(BufferedIteratorProducer(endless_listing()), isproducer=True, cmd="LIST")
                return path

        if args.endless_retr or args.retr_extra > 0:
            def ftp_RETR(self, file):
                if hostility.armed and self.raw_arg in args.endless_retr:
                    self.push_dtp_data(BufferedIteratorProducer(endless_bytes()), isproducer=True, cmd="RETR")
                    return file
                if args.retr_extra <= 0:
                    return super().ftp_RETR(file)
                try:
                    fd = self.run_as_current_user(self.fs.open, file, "rb")
                except (EnvironmentError, FilesystemError) as err:
                    self.respond("550 %s." % err)
                    return None
                self.push_dtp_data(BufferedIteratorProducer(file_then_extra(fd, args.retr_extra)),
                                   isproducer=True, cmd="RETR")
                return file

    # Fetches and replies that differ from what the terminal holds (once armed with --armed-by-signal).
    if args.retr_stop_after >= 0:
        def cut_retr(self, file):
            if not hostility.armed:
                return FTPHandler.ftp_RETR(self, file)
            try:
                fd = self.run_as_current_user(self.fs.open, file, "rb")
            except (EnvironmentError, FilesystemError) as err:
                self.respond("550 %s." % err)
                return None
            self.push_dtp_data(BufferedIteratorProducer(file_head(fd, args.retr_stop_after)), isproducer=True,
                               cmd="RETR")
            return file

        Handler.ftp_RETR = cut_retr
    if args.reply_at_nth:
        replies = {(verb, occurrence): code for verb, occurrence, code in args.reply_at_nth}
        seen = {}
        plain_pre_process = Handler.pre_process_command

        def answered_at_nth(self, line, cmd, arg):
            if hostility.armed:
                with lock:
                    seen[cmd] = seen.get(cmd, 0) + 1
                    code = replies.get((cmd, seen[cmd]))
                if code is not None:
                    self.log_line(line)
                    self.log_line("#reply-%d" % code)
                    if code == 421:
                        self.respond("421 Terminal busy: closing control connection.")
                        self.close_when_done()
                    else:
                        self.respond("%d Refused." % code)
                    return
            plain_pre_process(self, line, cmd, arg)

        Handler.pre_process_command = answered_at_nth

    if args.stor_break_after >= 0:
        uploads = {"count": 0}
        plain_dtp = Handler.dtp_handler

        class BreakingDTPHandler(plain_dtp):
            """A data channel whose upload the terminal breaks off once `stor_break_after` bytes are in, the
            session kept: the bytes stay in the file and the reply is the break's. With a reset the connection
            closes at once with a reset; without, the rest is read and dropped, so the client meets the reply
            alone (a terminal whose disk filled up)."""
            breaks = False
            dropping = False
            # A full disk says so; any other break is the terminal's own.
            reply = ("%d Refused: no room left for the file." if args.stor_break_reply == 552
                     else "%d Refused: transfer broken off by the terminal.") % args.stor_break_reply

            def enable_receiving(self, type, cmd):
                if cmd in ("STOR", "APPE", "STOU") and hostility.armed:
                    with lock:
                        uploads["count"] += 1
                        number = uploads["count"]
                    self.breaks = args.stor_break_at in (0, number)
                return super().enable_receiving(type, cmd)

            def recv(self, buffer_size):
                if self.breaks:
                    buffer_size = max(1, min(buffer_size, args.stor_break_after - self.tot_bytes_received))
                return super().recv(buffer_size)

            def handle_read(self):
                if self.dropping:
                    try:
                        chunk = self.recv(65536)
                    except RetryError:
                        return
                    except socket.error:
                        self.handle_error()
                        return
                    self.tot_bytes_received += len(chunk)
                    return
                super().handle_read()
                if self.breaks and not self._closed and self.tot_bytes_received >= args.stor_break_after:
                    self.breaks = False
                    self.cmd_channel.log_line("#stor-broken-off %d" % self.tot_bytes_received)
                    if args.stor_break_removes:
                        os.remove(self.file_obj.name)
                    if args.stor_break_reset:
                        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                        self._resp = (self.reply, logging.debug)
                        self.close()
                    else:
                        self.dropping = True

            handle_read_event = handle_read

            def handle_close(self):
                if self.dropping and not self._closed:
                    self._resp = (self.reply, logging.debug)
                    self.close()
                    return
                super().handle_close()

        if args.stor_break_after > 0:
            Handler.dtp_handler = BreakingDTPHandler
        else:
            plain_stor = Handler.ftp_STOR

            def stor_broken_at_once(self, file, mode="w"):
                """The data connection PORT opened ends before the STOR's 1xx reply, so the client can send
                nothing over it; the file is created as the STOR is accepted, then the break's reply follows."""
                dtp = self.data_channel
                if dtp is None or not hostility.armed:
                    return plain_stor(self, file, mode)
                with lock:
                    uploads["count"] += 1
                    number = uploads["count"]
                if args.stor_break_at not in (0, number):
                    return plain_stor(self, file, mode)
                self.log_line("#stor-broken-off 0")
                if args.stor_break_reset:
                    dtp.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                dtp._resp = ()
                dtp.close()
                stored = plain_stor(self, file, mode)
                if self._in_dtp_queue is not None:
                    fd, _ = self._in_dtp_queue
                    self._in_dtp_queue = None
                    fd.close()
                    if args.stor_break_removes:
                        os.remove(fd.name)
                    self.respond(BreakingDTPHandler.reply)
                return stored

            Handler.ftp_STOR = stor_broken_at_once

    if args.stor_half_close:
        plain_half_close_dtp = Handler.dtp_handler

        class HalfClosingDTPHandler(plain_half_close_dtp):
            """A data channel that reads an upload from `read_from` on (a monotonic time; None: at once)."""
            read_from = None

            def enable_receiving(self, type, cmd):
                super().enable_receiving(type, cmd)
                if self.read_from is None:
                    return
                self.del_channel()

                def resume():
                    if not self._closed:
                        self.add_channel(events=self.ioloop.READ)

                self.ioloop.call_later(max(0.0, self.read_from - time.monotonic()), resume, _errback=self.handle_error)

        Handler.dtp_handler = HalfClosingDTPHandler
        plain_half_close_stor = Handler.ftp_STOR

        def stor_half_closed(self, file, mode="w"):
            """The terminal half-closes the upload's data connection (its FIN goes before the STOR's 1xx reply, as
            TCP allows) and reads the upload 100 ms later, to the client's end of the file."""
            dtp = self.data_channel
            if dtp is not None and hostility.armed:
                self.log_line("#stor-half-closed")
                dtp.socket.shutdown(socket.SHUT_WR)
                dtp.read_from = time.monotonic() + 0.1
            return plain_half_close_stor(self, file, mode)

        Handler.ftp_STOR = stor_half_closed

    hostility.armed = not args.armed_by_signal
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer

    server = (ThreadedFTPServer if args.threaded else FTPServer)((args.host, args.port), Handler)
    port = server.socket.getsockname()[1]

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        finally:
            os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(args.max_seconds, lambda: os._exit(3)).start()

    # SIGUSR1 hangs up every control connection, as a terminal that drops the session does. The close runs
    # from the loop (polled every 0.1 s), never inside the signal handler.
    def hang_up_all():
        for channel in list(server.ioloop.socket_map.values()):
            if isinstance(channel, Handler):
                channel.close()

    signal.signal(signal.SIGUSR1, lambda *_: server.ioloop.call_later(0, hang_up_all))

    def arm():
        hostility.armed = True
        with lock:
            log.write("#armed\n")
            log.flush()

    signal.signal(signal.SIGUSR2, lambda *_: server.ioloop.call_later(0, arm))

    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    server.serve_forever(timeout=0.1, handle_exit=False)


if __name__ == "__main__":
    main()

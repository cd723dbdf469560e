#!/usr/bin/python3
"""Throw-away SMTP server for the mail tests (aiosmtpd 1.4, Debian's /usr/bin/python3).

Listens on 127.0.0.1 only and prints "READY <port>" once it answers (--silent and
--greet-only: a bare socket that never speaks SMTP beyond an optional first line). Each accepted
message is written to --outdir as NNNN.eml (the DATA bytes as received, after SMTP
dot-unstuffing) plus NNNN.json (envelope, and how Python's mail parser reads the Date and
Message-ID headers); the .json appears last, so a reader that sees it also sees the complete
.eml. Exits on SIGTERM or when stdin closes.

With --gate the reply to DATA waits for a file; if the client is still connected when
--gate-limit runs out, "client-outwaited-gate" is written to --outdir.

The account password comes from the environment (QUILLMERE_TEST_SMTP_PASSWORD), never
from the command line, and is never printed.
"""

import argparse
import asyncio
import email
import email.policy
import email.utils
import hmac
import json
import logging
import os
import signal
import socket
import ssl
import sys
import threading
import time
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword, TLSSetupException

PASSWORD_ENV = "QUILLMERE_TEST_SMTP_PASSWORD"


def judge_headers(content):
    """How Python's standard mail parser reads the Date and Message-ID headers."""
    message = email.message_from_bytes(content, policy=email.policy.default)
    verdict = {"date": None, "message_id": None, "defects": []}
    for name in ("Date", "Message-ID"):
        values = message.get_all(name) or []
        if len(values) != 1:
            verdict["defects"].append("%s: present %d times" % (name, len(values)))
            continue
        verdict["defects"] += ["%s: %s" % (name, type(d).__name__) for d in values[0].defects]
    try:
        parsed = email.utils.parsedate_to_datetime(message.get("Date", ""))
        if parsed.tzinfo is not None:
            verdict["date"] = parsed.isoformat()
    except (TypeError, ValueError):
        pass
    if message.get("Message-ID") is not None:
        verdict["message_id"] = str(message["Message-ID"])
    return verdict


class Recorder:
    def __init__(self, outdir, refuse, reply, gate, gate_limit):
        self.outdir = outdir
        self.refuse = refuse
        self.reply = reply
        self.gate = gate
        self.gate_limit = gate_limit
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.refuse == "mail":
            return self.reply
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse == "rcpt":
            return self.reply
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.gate:
            # Holds the final reply so a test can show the client does not block its caller.
            deadline = time.monotonic() + self.gate_limit
            while not os.path.exists(self.gate):
                if time.monotonic() > deadline:
                    # Still connected here means the client outwaited its own time-out; a client
                    # that hung up cancels this coroutine and leaves no marker.
                    with open(os.path.join(self.outdir, "client-outwaited-gate"), "w"):
                        pass
                    return "451 gate never opened"
                await asyncio.sleep(0.02)
        if self.refuse == "data":
            return self.reply
        self.count += 1
        stem = os.path.join(self.outdir, "%04d" % self.count)
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content)
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "authenticated": bool(session.authenticated),
            "headers": judge_headers(envelope.original_content),
        }
        with open(stem + ".json.part", "w", encoding="utf-8") as f:
            json.dump(meta, f)
        os.replace(stem + ".json.part", stem + ".json")
        return "250 OK"


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (
            isinstance(auth_data, LoginPassword)
            and hmac.compare_digest(auth_data.login, user)
            and hmac.compare_digest(auth_data.password, password)
        )
        return AuthResult(success=ok, handled=False)

    return authenticate


class QuietHandshakeFailures(logging.Filter):
    # The tests provoke refused TLS handshakes on purpose; their tracebacks are noise.
    def filter(self, record):
        error = record.exc_info[1] if record.exc_info else None
        return not isinstance(error, (TLSSetupException, ssl.SSLError))


class LoopbackController(Controller):
    def _trigger_server(self):
        # With port 0 the kernel picks the port; learn it before the readiness probe.
        self.port = self.server.sockets[0].getsockname()[1]
        super()._trigger_server()


def wait_for_stop():
    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except (SystemExit, KeyboardInterrupt):
        pass


def serve_silently(port, greeting):
    listener = socket.create_server(("127.0.0.1", port))
    held = []

    def accept():
        while True:
            try:
                connection = listener.accept()[0]
                if greeting:
                    connection.sendall(greeting.encode("ascii") + b"\r\n")
                held.append(connection)
            except OSError:
                return

    threading.Thread(target=accept, daemon=True).start()
    print("READY %d" % listener.getsockname()[1], flush=True)
    wait_for_stop()
    listener.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", choices=["starttls", "implicit", "none"], default="starttls")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", help="account name; password from $" + PASSWORD_ENV)
    parser.add_argument("--outdir", required=True)
    parser.add_argument("--refuse", choices=["mail", "rcpt", "data"])
    parser.add_argument("--refuse-rcpt", action="store_true", help="same as --refuse rcpt")
    parser.add_argument("--reply", help="reply for the refused stage")
    parser.add_argument("--gate", help="hold the reply to DATA until this file exists")
    parser.add_argument("--gate-limit", type=float, default=60.0,
                        help="seconds after which a closed gate answers 451")
    parser.add_argument("--silent", action="store_true", help="accept connections, never answer")
    parser.add_argument("--greet-only", metavar="LINE", help="greet with LINE, then say nothing")
    args = parser.parse_args()

    if args.silent or args.greet_only:
        serve_silently(args.port, args.greet_only)
        return

    refuse = "rcpt" if args.refuse_rcpt else args.refuse
    default_replies = {
        "mail": "553 sender not allowed",
        "rcpt": "550 mailbox unavailable",
        "data": "554 transaction failed",
    }
    reply = args.reply or default_replies.get(refuse)

    log = logging.getLogger("mail.log")
    log.setLevel(logging.ERROR)
    log.addFilter(QuietHandshakeFailures())

    # aiosmtpd only counts STARTTLS as TLS for auth_require_tls, so implicit TLS must switch it
    # off for AUTH to be offered; the connection is encrypted all the same.
    kwargs = {"server_hostname": "quillmere-test", "auth_require_tls": args.tls == "starttls"}
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    if args.tls != "none":
        if not args.cert or not args.key:
            parser.error("--cert and --key are needed with TLS")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        if args.tls == "starttls":
            kwargs["tls_context"] = context
            kwargs["require_starttls"] = True
        else:
            kwargs["ssl_context"] = context
    if args.user is not None:
        password = os.environ.get(PASSWORD_ENV)
        if password is None:
            parser.error("$" + PASSWORD_ENV + " is not set")
        kwargs["authenticator"] = make_authenticator(
            args.user.encode("utf-8"), password.encode("utf-8")
        )
        kwargs["auth_required"] = True

    handler = Recorder(args.outdir, refuse, reply, args.gate, args.gate_limit)
    controller = LoopbackController(handler, hostname="127.0.0.1", port=args.port, **kwargs)
    controller.start()
    try:
        print("READY %d" % controller.port, flush=True)
        wait_for_stop()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()

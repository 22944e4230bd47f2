"""A real SMTP server for the report mail tests: Debian's aiosmtpd with
AUTH LOGIN over a plain connection, on a free loopback port.

Usage: smtp_test_server.py OUTDIR USER PASSWORD
Prints "PORT <n>" once listening. Each accepted mail N is written as
OUTDIR/N.envelope (sender, then each recipient, one a line) and OUTDIR/N.data
(the data as received, dot-stuffing undone). Ends when standard input closes.
"""
import asyncio
import logging
import os
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    # Plain-connection AUTH is the point of this server; keep its warnings quiet.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    outdir, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
    count = 0

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            nonlocal count
            count += 1
            base = os.path.join(outdir, str(count))
            with open(base + ".data.part", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".envelope", "w") as f:
                f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
            os.rename(base + ".data.part", base + ".data")
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (mechanism == "LOGIN" and isinstance(auth_data, LoginPassword)
              and auth_data.login == user and auth_data.password == password)
        return AuthResult(success=ok, handled=False)  # a refusal gets its 535 reply

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(Handler(), hostname="testserver", authenticator=authenticator,
                     auth_require_tls=False, auth_required=True),
        "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    print(f"PORT {port}", flush=True)

    def stdin_closed():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()

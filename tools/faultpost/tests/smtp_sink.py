# A mail sink for the tests: an aiosmtpd server on 127.0.0.1 that stores
# every message it accepts as <dir>/<n>.eml (and <n>.tls when it came over
# TLS).  Prints "port <n>" once it listens.
#   smtp_sink.py <dir> [<cert> <key>]
import asyncio, os, socket, ssl, sys, time
from aiosmtpd.controller import Controller

out = sys.argv[1]

class Sink:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        Sink.count += 1
        base = os.path.join(out, str(Sink.count))
        with open(base + '.eml.part', 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        if session.ssl is not None:
            open(base + '.tls', 'w').close()
        os.rename(base + '.eml.part', base + '.eml')
        return '250 OK'

s = socket.socket()
s.bind(('127.0.0.1', 0))
port = s.getsockname()[1]
s.close()
kwargs = {}
if len(sys.argv) > 3:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    kwargs = dict(tls_context=context, require_starttls=True)
controller = Controller(Sink(), hostname='127.0.0.1', port=port, **kwargs)
controller.start()
print('port', port, flush=True)
try:
    sys.stdin.read()
finally:
    controller.stop()

#!/usr/bin/env python3
"""A small HTTP server for the downloader tests, on 127.0.0.1 only.

  range_server.py DIRECTORY LOG [LIFETIME [CERTIFICATE KEY]]

Prints its port on the first line of standard output, serves the files of
DIRECTORY and appends each request's head (request line and header lines)
as one JSON object to LOG.  It ends after LIFETIME seconds (default 120).
With a certificate and key it speaks HTTPS.  The first path component
chooses a behaviour:
  /range/NAME     honours "Range: bytes=N-" with 206 and Content-Range
  /close/NAME     announces the whole length, sends half, closes
  /stall/NAME     sends half and then nothing for 30 seconds
  /slow/NAME      sends the file in pieces of 4 KiB, 20 a second
  /wrong/NAME     answers a Range with 206 from the wrong offset
  /redirect/X?to=URL   answers 302 with the URL as Location
  anything else   404
An absolute URL in the request line (a request for a proxy) is served by
its path.
"""
import json
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, HTTPServer

ROOT = sys.argv[1]
LOG = sys.argv[2]
LIFETIME = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_GET(self):
        with lock, open(LOG, 'a') as log:
            log.write(json.dumps({'line': self.requestline,
                                  'headers': [[k, v] for k, v in self.headers.items()]}) + '\n')
        path = urllib.parse.urlsplit(self.path).path
        parts = path.lstrip('/').split('/', 1)
        if parts[0] == 'redirect':
            target = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get('to', [''])[0]
            self.send_response(302)
            self.send_header('Location', target)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if len(parts) != 2 or parts[0] not in ('range', 'close', 'stall', 'wrong', 'slow'):
            return self.answer(404, b'not here')
        name = os.path.join(ROOT, os.path.basename(parts[1]))
        if not os.path.isfile(name):
            return self.answer(404, b'no such file')
        body = open(name, 'rb').read()
        kind = parts[0]
        start = 0
        wanted = self.headers.get('Range', '')
        if wanted.startswith('bytes=') and wanted.endswith('-') and kind in ('range', 'wrong'):
            start = int(wanted[6:-1])
        if kind == 'wrong':
            start = max(0, start - 10)
        if start:
            self.send_response(206)
            self.send_header('Content-Range', 'bytes %d-%d/%d' % (start, len(body) - 1, len(body)))
        else:
            self.send_response(200)
        part = body[start:]
        self.send_header('Content-Length', str(len(part)))
        self.send_header('Content-Type', 'application/octet-stream')
        self.end_headers()
        if kind == 'close':
            self.wfile.write(part[:len(part) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if kind == 'slow':
            for at in range(0, len(part), 4096):
                self.wfile.write(part[at:at + 4096])
                self.wfile.flush()
                time.sleep(0.05)
            return
        if kind == 'stall':
            self.wfile.write(part[:len(part) // 2])
            self.wfile.flush()
            time.sleep(30)
            self.close_connection = True
            return
        self.wfile.write(part)

    def answer(self, status, text):
        self.send_response(status)
        self.send_header('Content-Length', str(len(text)))
        self.end_headers()
        self.wfile.write(text)


class Server(socketserver.ThreadingMixIn, HTTPServer):
    daemon_threads = True


def main():
    server = Server(('127.0.0.1', 0), Handler)
    if len(sys.argv) > 5:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == '__main__':
    main()

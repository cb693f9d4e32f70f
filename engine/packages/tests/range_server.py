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
  /redirect.php?TOPIC  the maker's redirect service: 302 to the address that
                  DIRECTORY/redirects.txt gives the topic ("topic NAME URL"
                  lines), 404 for a topic it does not list
  a path that redirects.txt lists as "page PATH FILE" serves that file of
                  DIRECTORY as HTML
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


def redirects():
    """The topics and pages of DIRECTORY/redirects.txt (none without it)."""
    topics, pages = {}, {}
    try:
        lines = open(os.path.join(ROOT, 'redirects.txt'), encoding='utf-8').read().splitlines()
    except OSError:
        return topics, pages
    for line in lines:
        words = line.split()
        if len(words) == 3 and words[0] == 'topic':
            topics[words[1]] = words[2]
        elif len(words) == 3 and words[0] == 'page':
            pages[words[1]] = words[2]
    return topics, pages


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
        topics, pages = redirects()
        if path.endswith('/redirect.php'):
            target = topics.get(urllib.parse.urlsplit(self.path).query)
            if target is None:
                return self.answer(404, b'no such topic')
            self.send_response(302)
            self.send_header('Location', target)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if path in pages:
            body = open(os.path.join(ROOT, os.path.basename(pages[path])), 'rb').read()
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.send_header('Content-Type', 'text/html; charset=utf-8')
            self.end_headers()
            self.wfile.write(body)
            return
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

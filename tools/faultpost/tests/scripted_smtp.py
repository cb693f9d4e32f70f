# A scripted SMTP peer for the tests, one connection, on 127.0.0.1.
# Prints "port <n>" once it listens and writes what the client sent to
# <transcript>.
#   scripted_smtp.py <transcript> <mode>
# Modes:
#   greet421   greets with "421 ..." and waits for the client to go
#   multiline  answers EHLO with a three-line reply, then behaves normally
#   hang       accepts and never says anything
#   longline   greets with a 5000-character line
#   refuse550  refuses the recipient
import socket, sys, time

transcript, mode = sys.argv[1], sys.argv[2]
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', 0))
server.listen(1)
print('port', server.getsockname()[1], flush=True)
server.settimeout(30)
conn, _ = server.accept()
conn.settimeout(30)
received = []

def send(text):
    conn.sendall(text.encode() + b'\r\n')

def lines():
    buffer = b''
    while True:
        while b'\r\n' not in buffer:
            chunk = conn.recv(65536)
            if not chunk:
                return
            buffer += chunk
        line, buffer = buffer.split(b'\r\n', 1)
        yield line.decode('utf-8', 'replace')

try:
    if mode == 'hang':
        time.sleep(5)
    elif mode == 'greet421':
        send('421 service not available')
        for line in lines():
            received.append(line)
    elif mode == 'longline':
        send('220 ' + 'x' * 5000)
        for line in lines():
            received.append(line)
    else:
        send('220 scripted ready')
        data = False
        for line in lines():
            received.append(line)
            if data:
                if line == '.':
                    data = False
                    send('250 queued')
                continue
            verb = line.split(' ')[0].upper()
            if verb == 'EHLO' and mode == 'multiline':
                send('250-scripted greets you')
                send('250-SIZE 1000000')
                send('250 8BITMIME')
            elif verb in ('EHLO', 'HELO', 'MAIL'):
                send('250 ok')
            elif verb == 'RCPT':
                send('550 no such user' if mode == 'refuse550' else '250 ok')
            elif verb == 'DATA':
                data = True
                send('354 go ahead')
            elif verb == 'QUIT':
                send('221 bye')
                break
            else:
                send('500 unknown')
except (socket.timeout, ConnectionError):
    pass
finally:
    with open(transcript, 'w') as f:
        f.write('\n'.join(received) + '\n')
    conn.close()

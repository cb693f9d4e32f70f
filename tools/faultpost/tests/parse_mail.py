# Prints a stored message as Python's email module reads it: the headers
# asked for, one a line, then the decoded body.
#   parse_mail.py <file> <header>...
import email, sys
message = email.message_from_bytes(open(sys.argv[1], 'rb').read())
for name in sys.argv[2:]:
    print(name + ': ' + str(message.get(name, '')))
print('--body--')
payload = message.get_payload(decode=True)
# Lines end in CR LF on the wire; shown here as the report had them.
sys.stdout.write(payload.decode(message.get_content_charset() or 'ascii').replace('\r\n', '\n'))

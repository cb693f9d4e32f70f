# Prints the Message-ID of a stored message as Python's email module parses
# it (RFC 5322 msg-id), then "defects:" and any defects it found in it.
#   message_id.py <file>
import email, email.policy, sys
message = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
header = message['Message-ID']
if header is None:
    print('none')
    sys.exit(0)
print(str(header))
print('defects: ' + ' '.join(type(d).__name__ for d in header.defects))

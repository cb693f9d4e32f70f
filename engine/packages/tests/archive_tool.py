#!/usr/bin/env python3
"""Independent reader and writer of package archives, for the tests.

  archive_tool.py list ARCHIVE [OFFSET]      prints the archive as JSON
  archive_tool.py levels ARCHIVE             the zlib levels that give its stream
  archive_tool.py write FORM OUT SPEC        writes SPEC (JSON) as FORM:
        1      format 1, zlib
        plain  format 1, uncompressed
        2      format 2, zlib
        2bz    format 2, bzip2
  SPEC: {"prefix": hex bytes before the archive, "members":
         [{"name": text, "data": hex, "mode": int, "time": int}]}
  archive_tool.py fromtar FORM OUT TAR       writes the members of the tar
        archive TAR, in its order, as FORM: each with its name as stored,
        its type and permission bits, its time and its data (a link's
        target for a symbolic link, nothing for other special files)
"""
import bz2
import json
import stat
import struct
import sys
import tarfile
import zlib

MAGIC2 = 0x71F5C6B1
MAGIC1 = 0xB231F47A
STREAM = 0x4152C3C8


def read_archive(raw, offset):
    data = raw[offset:]
    magic, = struct.unpack_from('<I', data, 0)
    if magic == MAGIC2:
        word, = struct.unpack_from('<H', data, 4)
        algorithm = word >> 12
        version = word & 0xFFF
        body = data[8:]
        if algorithm == 0:
            d = zlib.decompressobj()
            stream = d.decompress(body)
            trailing = len(d.unused_data)
        elif algorithm == 1:
            d = bz2.BZ2Decompressor()
            stream = d.decompress(body)
            trailing = len(d.unused_data)
        else:
            raise SystemExit('algorithm %d' % algorithm)
        count, = struct.unpack_from('<I', stream, 0)
        assert stream[4:20] == b'\0' * 16
        pos = 20
        members = []
        for _ in range(count):
            length, off, size, mode, time = struct.unpack_from('<HIIII', stream, pos)
            pos += 18
            name = stream[pos:pos + length].decode('latin-1')
            pos += length
            members.append((name, off, size, mode, time))
        first = pos
    elif magic == MAGIC1 or magic == STREAM:
        if magic == MAGIC1:
            algorithm, version = 0, 1
            estimate, = struct.unpack_from('>I', data, 8)
            d = zlib.decompressobj()
            stream = d.decompress(data[12:])
            trailing = len(d.unused_data)
        else:
            algorithm, version, estimate, trailing = -1, 1, None, 0
            stream = data
        smagic, count = struct.unpack_from('<II', stream, 0)
        assert smagic == STREAM
        pos = 8
        members = []
        for _ in range(count):
            entry = stream[pos:pos + 1040]
            name = entry[:1024].split(b'\0', 1)[0].decode('latin-1')
            off, size, readonly, time = struct.unpack_from('<IIII', entry, 1024)
            members.append((name, off, size, 0o444 if readonly else 0o666, time))
            pos += 1040
        first = pos
    else:
        raise SystemExit('not an archive')
    out = {'version': version, 'algorithm': algorithm, 'first': first, 'streamSize': len(stream),
           'trailing': trailing, 'members': []}
    if version == 1 and algorithm == 0:
        out['estimate'] = estimate
    for name, off, size, mode, time in members:
        out['members'].append({'name': name, 'offset': off, 'size': size, 'mode': mode, 'time': time,
                               'data': stream[off:off + size].hex()})
    return out


def write_archive(form, spec):
    members = spec['members']
    blobs = [bytes.fromhex(m.get('data', '')) for m in members]
    names = [m['name'].encode('latin-1') for m in members]
    level = spec.get('level', 6)
    if form in ('1', 'plain'):
        table = b''
        off = 8 + 1040 * len(members)
        for m, name, blob in zip(members, names, blobs):
            ro = 0 if m.get('mode', 0o644) & 0o222 else 1
            table += name.ljust(1024, b'\0')[:1024] + struct.pack('<IIII', m.get('offset', off),
                                                                  m.get('size', len(blob)), ro,
                                                                  m.get('time', 0))
            off += len(blob)
        stream = struct.pack('<II', STREAM, m_count(spec, members)) + table + b''.join(blobs)
        if form == 'plain':
            return stream
        e = 1040 * len(members) + sum(len(b) + 1040 for b in blobs)
        e = e + e // 100 + 13
        return struct.pack('<II', MAGIC1, 1) + struct.pack('>I', e & 0xFFFFFFFF) + zlib.compress(stream, level)
    algorithm = 1 if form == '2bz' else 0
    table = b''
    off = 20 + 18 * len(members) + sum(len(n) for n in names)
    for m, name, blob in zip(members, names, blobs):
        table += struct.pack('<HIIII', len(name), m.get('offset', off), m.get('size', len(blob)),
                             m.get('mode', 0o100644), m.get('time', 0)) + name
        off += len(blob)
    stream = struct.pack('<I', m_count(spec, members)) + b'\0' * 16 + table + b''.join(blobs)
    header = struct.pack('<IHH', MAGIC2, (spec.get('algorithm', algorithm) << 12) | spec.get('version', 2), 0)
    if algorithm == 1:
        return header + bz2.compress(stream, max(1, level))
    return header + zlib.compress(stream, level)


def members_of_tar(path):
    kinds = {tarfile.REGTYPE: stat.S_IFREG, tarfile.AREGTYPE: stat.S_IFREG, tarfile.DIRTYPE: stat.S_IFDIR,
             tarfile.SYMTYPE: stat.S_IFLNK, tarfile.FIFOTYPE: stat.S_IFIFO, tarfile.CHRTYPE: stat.S_IFCHR,
             tarfile.BLKTYPE: stat.S_IFBLK}
    members = []
    with tarfile.open(path) as tar:
        for m in tar.getmembers():
            if m.type not in kinds:
                raise SystemExit('unsupported tar member type %r: %s' % (m.type, m.name))
            if m.isreg():
                data = tar.extractfile(m).read()
            elif m.issym():
                data = m.linkname.encode('utf-8')
            else:
                data = b''
            members.append({'name': m.name, 'data': data.hex(), 'mode': kinds[m.type] | (m.mode & 0o7777),
                            'time': int(m.mtime)})
    return members


def m_count(spec, members):
    return spec.get('count', len(members))


def main():
    if sys.argv[1] == 'list':
        raw = open(sys.argv[2], 'rb').read()
        offset = int(sys.argv[3]) if len(sys.argv) > 3 else 0
        json.dump(read_archive(raw, offset), sys.stdout)
    elif sys.argv[1] == 'levels':
        # The zlib levels whose output of the archive's stream is the stored
        # stream byte for byte.
        raw = open(sys.argv[2], 'rb').read()
        start = 12 if struct.unpack_from('<I', raw, 0)[0] == MAGIC1 else 8
        stream = zlib.decompress(raw[start:])
        print(' '.join(str(l) for l in range(10) if zlib.compress(stream, l) == raw[start:]))
    elif sys.argv[1] == 'write':
        spec = json.load(open(sys.argv[4], encoding='utf-8'))
        body = write_archive(sys.argv[2], spec)
        with open(sys.argv[3], 'wb') as f:
            f.write(bytes.fromhex(spec.get('prefix', '')) + body + bytes.fromhex(spec.get('suffix', '')))
    elif sys.argv[1] == 'fromtar':
        body = write_archive(sys.argv[2], {'members': members_of_tar(sys.argv[4])})
        with open(sys.argv[3], 'wb') as f:
            f.write(body)
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main()

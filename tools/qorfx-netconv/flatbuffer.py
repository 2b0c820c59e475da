"""Minimal read-only FlatBuffers access: tables, vectors, strings and scalars by field number."""

import struct


class Table:
    def __init__(self, buf, pos):
        self.buf = buf
        self.pos = pos
        vtable = pos - struct.unpack_from("<i", buf, pos)[0]
        self.vtable = vtable
        self.vtable_size = struct.unpack_from("<H", buf, vtable)[0]

    def _offset(self, field):
        slot = 4 + 2 * field
        if slot >= self.vtable_size:
            return 0
        return struct.unpack_from("<H", self.buf, self.vtable + slot)[0]

    def has(self, field):
        return self._offset(field) != 0

    def scalar(self, field, fmt, default=0):
        off = self._offset(field)
        if off == 0:
            return default
        return struct.unpack_from("<" + fmt, self.buf, self.pos + off)[0]

    def _indirect(self, field):
        off = self._offset(field)
        if off == 0:
            return None
        at = self.pos + off
        return at + struct.unpack_from("<I", self.buf, at)[0]

    def table(self, field):
        at = self._indirect(field)
        return None if at is None else Table(self.buf, at)

    def string(self, field):
        at = self._indirect(field)
        if at is None:
            return ""
        n = struct.unpack_from("<I", self.buf, at)[0]
        return bytes(self.buf[at + 4 : at + 4 + n]).decode("utf-8")

    def _vector(self, field):
        at = self._indirect(field)
        if at is None:
            return 0, 0
        return at + 4, struct.unpack_from("<I", self.buf, at)[0]

    def scalars(self, field, fmt):
        start, n = self._vector(field)
        size = struct.calcsize(fmt)
        return [struct.unpack_from("<" + fmt, self.buf, start + i * size)[0] for i in range(n)]

    def raw_bytes(self, field):
        start, n = self._vector(field)
        return bytes(self.buf[start : start + n])

    def tables(self, field):
        start, n = self._vector(field)
        out = []
        for i in range(n):
            at = start + 4 * i
            out.append(Table(self.buf, at + struct.unpack_from("<I", self.buf, at)[0]))
        return out


def root(buf):
    return Table(buf, struct.unpack_from("<I", buf, 0)[0])

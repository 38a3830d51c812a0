#!/usr/bin/env python3
# Turns an NTFS image that holds one deleted file "a.txt" (mkntfs, then ntfs_bouwer) into a file
# table that fills the volume, every record slot a copy of that deleted file with 2 x PAREN runs of
# distinct clusters (one cluster each, sparse and present by turns). The quick scan must then hold
# all those runs at once: a memory benchmark, not a fixture. Built by bench/bouw_vol_stukken.sh.
#
#   bench/vol_stukken.py IMAGE [PAREN]      (default 120 pairs: as many as a 1 KiB record holds)
import struct
import sys

p = sys.argv[1]
f = open(p, 'r+b'); img = bytearray(f.read())
bps = struct.unpack_from('<H', img, 11)[0]; spc = img[13]; cs = bps * spc
mft_lcn = struct.unpack_from('<Q', img, 48)[0]
rs = 1024
PAREN = int(sys.argv[2]) if len(sys.argv) > 2 else 120
def fix_get(rec):
    a, n = struct.unpack_from('<HH', rec, 4)
    r = bytearray(rec)
    for k in range(n - 1):
        r[512*k+510:512*k+512] = r[a+2+2*k:a+4+2*k]
    return r
def fix_put(rec):
    a, n = struct.unpack_from('<HH', rec, 4)
    r = bytearray(rec); usn = r[a:a+2]
    for k in range(n - 1):
        r[a+2+2*k:a+4+2*k] = r[512*k+510:512*k+512]; r[512*k+510:512*k+512] = usn
    return r
def attrs(r):
    pos = struct.unpack_from('<H', r, 20)[0]
    while True:
        code, ln = struct.unpack_from('<II', r, pos)
        if code == 0xFFFFFFFF: return
        yield pos, code, ln
        pos += ln
base = mft_lcn * cs
# find a.txt's record
name = 'a.txt'.encode('utf-16le')
tpl = None
for i in range(16, 4096):
    off = base + i*rs
    if img[off:off+4] != b'FILE': continue
    r = fix_get(img[off:off+rs])
    if name in r and (struct.unpack_from('<H', r, 22)[0] & 1) == 0: tpl = (i, r); break
i, r = tpl
runs = bytearray()
runs += bytes([0x21, 1]) + struct.pack('<H', 100)  # first data run: 1 cluster at lcn 100
for k in range(PAREN):
    runs += bytes([0x01, 1])            # sparse run of 1 cluster
    if k < PAREN - 1: runs += bytes([0x11, 1, 2])   # data run: 1 cluster, lcn + 2
runs += b'\x00'
for pos, code, ln in list(attrs(r)):
    if code == 0x80:
        roff = struct.unpack_from('<H', r, pos+32)[0]
        newlen = (roff + len(runs) + 7) & ~7
        rest = bytes(r[pos+ln:struct.unpack_from('<I', r, 24)[0]])
        r[pos+roff:pos+roff+len(runs)] = runs
        struct.pack_into('<I', r, pos+4, newlen)
        nclus = 2 * PAREN
        struct.pack_into('<Q', r, pos+24, nclus-1)   # last vcn
        struct.pack_into('<QQQ', r, pos+40, nclus*cs, nclus*cs, nclus*cs)
        r[pos+newlen:pos+newlen+len(rest)] = rest
        struct.pack_into('<I', r, 24, pos+newlen+len(rest))
        break
assert struct.unpack_from('<I', r, 24)[0] <= rs - 8, struct.unpack_from('<I', r, 24)[0]
tplb = fix_put(r)
# $MFT: one run from mft_lcn to the end of the volume
total_clusters = len(img) // cs
n = total_clusters - mft_lcn - 1
r0 = fix_get(img[base:base+rs])
for pos, code, ln in attrs(r0):
    if code == 0x80:
        roff = struct.unpack_from('<H', r0, pos+32)[0]
        rl = bytes([0x13]) + struct.pack('<I', n)[:3] + bytes([mft_lcn])
        r0[pos+roff:pos+roff+len(rl)+1] = rl + b'\x00'
        struct.pack_into('<Q', r0, pos+24, n-1)
        struct.pack_into('<QQQ', r0, pos+40, n*cs, n*cs, n*cs)
        break
img[base:base+rs] = fix_put(r0)
slots = n*cs // rs
for j in range(24, slots):
    off = base + j*rs
    img[off:off+rs] = tplb
f.seek(0); f.write(img); f.close()
print('slots', slots, 'runs per file', 2 * PAREN)

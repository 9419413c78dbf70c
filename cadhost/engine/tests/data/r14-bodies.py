# Writes R13/R14 DXF fixtures holding ACIS 106 bodies in the form the CAD
# program writes them: one header line, no ids, 5-pointer shells, edges without
# parameters, senses as 0/1, faces with two or three trailing integers,
# attribute records, an end line and a null transform.
import sys

def fmt(v):
    s = repr(float(v))
    return s[:-2] if s.endswith('.0') else s

class Sat:
    def __init__(self):
        self.recs = []
    def add(self, text):
        self.recs.append(text)
        return len(self.recs) - 1
    def set(self, i, text):
        self.recs[i] = text
    def lines(self):
        return ["106 %d 1 0" % len(self.recs)] + [r + " #" for r in self.recs] + ["End-of-ACIS-data"]

def p(i):
    return "$%d" % i

def body_of(faces_spec, sheet):
    """faces_spec: list of (normal, u, polygon) with polygon vertices (ccw seen from normal)."""
    s = Sat()
    body = s.add(None); lump = s.add(None); shell = s.add(None)
    # Shared vertices and edges by coordinate pairs.
    verts = {}; edges = {}
    face_ids = []
    for fi, (normal, u, poly) in enumerate(faces_spec):
        attrib = -1
        face = s.add(None)
        if not sheet:
            attrib = s.add("persubent-acadsolidhistory-attrib $-1 $-1 $-1 %s 1 1 1000000000 %d" % (p(face), 1004 + fi))
        loop = s.add(None)
        surf = s.add("plane-surface $-1 %s %s %s 0 0 0 0 0" % (
            " ".join(fmt(c) for c in poly[0]), " ".join(fmt(c) for c in normal), " ".join(fmt(c) for c in u)))
        face_ids.append((face, attrib, loop, surf))
        n = len(poly)
        coedges = [s.add(None) for _ in range(n)]
        for k in range(n):
            a, b = poly[k], poly[(k + 1) % n]
            key = (a, b) if a < b else (b, a)
            sense = 0 if a < b else 1
            if key not in edges:
                e = s.add(None)
                edges[key] = [e, None, None]
            edges[key][1 if edges[key][1] is None else 2] = (coedges[k], sense)
            s.set(coedges[k], (p(coedges[(k + 1) % n]), p(coedges[(k - 1) % n]), key, sense, p(loop)))
        s.set(loop, "loop $-1 $-1 %s %s" % (p(coedges[0]), p(face)))
    # Faces in a chain.
    for fi, (face, attrib, loop, surf) in enumerate(face_ids):
        nxt = face_ids[fi + 1][0] if fi + 1 < len(face_ids) else -1
        tail = "0 1 0" if sheet else "0 0"
        s.set(face, "face %s %s %s %s $-1 %s %s" % (p(attrib), p(nxt), p(loop), p(shell), p(surf), tail))
    # Edges, vertices, curves, points.
    for key, (e, first, second) in edges.items():
        a, b = key
        for c in (a, b):
            if c not in verts:
                verts[c] = [s.add(None), s.add("point $-1 %s" % " ".join(fmt(x) for x in c)), e]
        d = [bb - aa for aa, bb in zip(a, b)]
        length = sum(x * x for x in d) ** 0.5
        curve = s.add("straight-curve $-1 %s %s 0 0" % (" ".join(fmt(x) for x in a), " ".join(fmt(x / length) for x in d)))
        s.set(e, "edge $-1 %s %s %s %s 0" % (p(verts[a][0]), p(verts[b][0]), p(first[0]), p(curve)))
        edges[key].append(curve)
    for c, (v, pt, e) in verts.items():
        s.set(v, "vertex $-1 %s %s" % (p(e), p(pt)))
    # Coedges: next, previous, partner, edge, sense, loop, pcurve.
    for key, rec in edges.items():
        e, first, second = rec[0], rec[1], rec[2]
        for mine, other in ((first, second), (second, first)):
            if mine is None:
                continue
            nxt, prv, _, sense, loop = s.recs[mine[0]]
            s.set(mine[0], "coedge $-1 %s %s %s %s %d %s $-1" % (nxt, prv, p(other[0]) if other else "$-1", p(e), sense, loop))
    first_face = face_ids[0][0]
    s.set(body, "body $-1 %s $-1 $-1" % p(lump))
    s.set(lump, "lump $-1 $-1 %s %s" % (p(shell), p(body)))
    s.set(shell, "shell $-1 $-1 $-1 %s %s" % (p(first_face), p(lump)))
    return s.lines()

def region():
    x0, x1 = -6836.33148361379, -5234.18666903127
    y0, y1 = 1968.76609435686, 3983.33997905666
    z = 0.0
    poly = [(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)]
    return body_of([((0.0, 0.0, 1.0), (1.0, 0.0, 0.0), poly)], True)

def box():
    x0, x1 = 1200.125, 1764.125
    y0, y1 = -340.25, 59.75
    z0, z1 = 18.5, 36.5
    c = lambda i, j, k: ((x0, x1)[i], (y0, y1)[j], (z0, z1)[k])
    faces = [
        ((0.0, 0.0, -1.0), (1.0, 0.0, 0.0), [c(0,0,0), c(0,1,0), c(1,1,0), c(1,0,0)]),
        ((0.0, 0.0, 1.0), (1.0, 0.0, 0.0), [c(0,0,1), c(1,0,1), c(1,1,1), c(0,1,1)]),
        ((0.0, -1.0, 0.0), (1.0, 0.0, 0.0), [c(0,0,0), c(1,0,0), c(1,0,1), c(0,0,1)]),
        ((0.0, 1.0, 0.0), (1.0, 0.0, 0.0), [c(0,1,0), c(0,1,1), c(1,1,1), c(1,1,0)]),
        ((-1.0, 0.0, 0.0), (0.0, 1.0, 0.0), [c(0,0,0), c(0,0,1), c(0,1,1), c(0,1,0)]),
        ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), [c(1,0,0), c(1,1,0), c(1,1,1), c(1,0,1)]),
    ]
    return body_of(faces, False)

def encode(line):
    out = []
    for ch in line:
        if ch == ' ':
            out.append(' ')
            continue
        m = chr(0x9F - ord(ch))
        out.append('^ ' if m == '^' else m)
    return ''.join(out)

def groups(line):
    enc = encode(line)
    parts = []
    while True:
        take = min(255, len(enc))
        if take < len(enc) and enc[take - 1] == '^':
            take -= 1
        parts.append(enc[:take])
        enc = enc[take:]
        if not enc:
            break
    return parts

def dxf(version, etype, lines):
    out = []
    def g(code, value):
        out.append("%3d" % code if code < 1000 else str(code))
        out.append(value)
    g(0, "SECTION"); g(2, "HEADER")
    g(9, "$ACADVER"); g(1, version)
    g(9, "$HANDSEED"); g(5, "30")
    g(0, "ENDSEC")
    g(0, "SECTION"); g(2, "ENTITIES")
    g(0, etype); g(5, "2F"); g(100, "AcDbEntity"); g(8, "0")
    g(100, "AcDbModelerGeometry"); g(70, "     1")
    for line in lines:
        parts = groups(line)
        g(1, parts[0])
        for q in parts[1:]:
            g(3, q)
    g(0, "ENDSEC")
    g(0, "EOF")
    return "\r\n".join(out) + "\r\n"

if __name__ == "__main__":
    out = sys.argv[1]
    for version, tag in (("AC1012", "r13"), ("AC1014", "r14")):
        open("%s/region-%s.dxf" % (out, tag), "w", newline='').write(dxf(version, "REGION", region()))
        open("%s/box-solid-%s.dxf" % (out, tag), "w", newline='').write(dxf(version, "3DSOLID", box()))
    if len(sys.argv) > 2:
        print("\n".join(region())); print("\n".join(box()))

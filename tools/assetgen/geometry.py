"""Plane geometry for the table layout: polygons, rounding, clipping and
convex decomposition.

Polygons are lists of (x, y) tuples. Functions that care about orientation
say so; "ccw" means counter-clockwise in a y-up frame (positive signed area).
Only the standard library is used so that the tests can share nothing with it
and still reason about the same shapes.
"""

import math

EPS = 1e-9


def signed_area(poly):
    s = 0.0
    for i, (x0, y0) in enumerate(poly):
        x1, y1 = poly[(i + 1) % len(poly)]
        s += x0 * y1 - x1 * y0
    return s / 2.0


def ccw(poly):
    """The polygon with counter-clockwise vertex order."""
    return list(poly) if signed_area(poly) > 0 else list(reversed(poly))


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def drop_collinear(poly, tol=1e-6):
    """Remove vertices lying on the straight line through their neighbours,
    and repeated vertices."""
    pts = list(poly)
    changed = True
    while changed and len(pts) > 3:
        changed = False
        for i in range(len(pts)):
            p, q, r = pts[i - 1], pts[i], pts[(i + 1) % len(pts)]
            if math.dist(p, q) < tol or abs(cross(p, q, r)) < tol * max(1.0, math.dist(p, r)):
                del pts[i]
                changed = True
                break
    return pts


def is_convex(poly, tol=1e-9):
    """True for a strictly convex ccw polygon."""
    n = len(poly)
    if n < 3:
        return False
    for i in range(n):
        if cross(poly[i - 1], poly[i], poly[(i + 1) % n]) <= tol:
            return False
    return True


def rounded(poly, radii, segments=6):
    """Replace vertex i by a circular arc of radius radii[i] (a dict), keeping
    the other vertices. The arc is tangent to both edges at the vertex."""
    out = []
    n = len(poly)
    for i, q in enumerate(poly):
        r = radii.get(i, 0)
        if not r:
            out.append(q)
            continue
        p, s = poly[i - 1], poly[(i + 1) % n]
        u = _unit(p[0] - q[0], p[1] - q[1])
        v = _unit(s[0] - q[0], s[1] - q[1])
        half = math.acos(max(-1.0, min(1.0, u[0] * v[0] + u[1] * v[1]))) / 2.0
        t = r / math.tan(half)               # distance from the vertex to the tangent points
        bis = _unit(u[0] + v[0], u[1] + v[1])
        d = r / math.sin(half)
        c = (q[0] + bis[0] * d, q[1] + bis[1] * d)
        a0 = (q[0] + u[0] * t, q[1] + u[1] * t)
        a1 = (q[0] + v[0] * t, q[1] + v[1] * t)
        ang0 = math.atan2(a0[1] - c[1], a0[0] - c[0])
        ang1 = math.atan2(a1[1] - c[1], a1[0] - c[0])
        sweep = ang1 - ang0
        while sweep > math.pi:
            sweep -= 2 * math.pi
        while sweep < -math.pi:
            sweep += 2 * math.pi
        for k in range(segments + 1):
            ang = ang0 + sweep * k / segments
            out.append((c[0] + r * math.cos(ang), c[1] + r * math.sin(ang)))
    return out


def _unit(x, y):
    d = math.hypot(x, y)
    return (x / d, y / d)


def clip_halfplane(poly, n, c):
    """Keep the part of a convex polygon where n . p >= c."""
    out = []
    for i, p in enumerate(poly):
        q = poly[(i + 1) % len(poly)]
        dp = n[0] * p[0] + n[1] * p[1] - c
        dq = n[0] * q[0] + n[1] * q[1] - c
        if dp >= 0:
            out.append(p)
        if (dp >= 0) != (dq >= 0):
            t = dp / (dp - dq)
            out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))
    return out


def clip_convex(subject, clip):
    """Intersection of two convex ccw polygons (Sutherland-Hodgman)."""
    out = list(subject)
    for i, a in enumerate(clip):
        b = clip[(i + 1) % len(clip)]
        n = (-(b[1] - a[1]), b[0] - a[0])       # inward normal of a ccw edge
        out = clip_halfplane(out, n, n[0] * a[0] + n[1] * a[1])
        if not out:
            break
    return out


def _point_in_triangle(p, a, b, c):
    return cross(a, b, p) > EPS and cross(b, c, p) > EPS and cross(c, a, p) > EPS


def triangulate(poly):
    """Ear-clipping triangulation of a simple ccw polygon."""
    pts = list(poly)
    idx = list(range(len(pts)))
    tris = []
    guard = 0
    while len(idx) > 3:
        guard += 1
        if guard > 10000:
            raise ValueError("polygon could not be triangulated")
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = pts[i0], pts[i1], pts[i2]
            if cross(a, b, c) <= EPS:
                continue
            if any(_point_in_triangle(pts[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            tris.append([i0, i1, i2])
            del idx[k]
            break
        else:
            raise ValueError("no ear found: polygon is not simple")
    tris.append(idx)
    return pts, tris


def convex_decompose(poly, max_vertices=8):
    """Split a simple polygon into convex ccw pieces of 3..max_vertices
    vertices: triangulate, then merge neighbours across shared diagonals
    while the union stays convex (largest merges first)."""
    poly = drop_collinear(ccw(poly))
    if is_convex(poly) and len(poly) <= max_vertices:
        return [poly]
    pts, tris = triangulate(poly)
    pieces = [list(t) for t in tris]
    while True:
        best = None
        for i in range(len(pieces)):
            for j in range(i + 1, len(pieces)):
                merged = _merge(pieces[i], pieces[j])
                if merged is None:
                    continue
                cand = drop_collinear_idx(merged, pts)
                if len(cand) > max_vertices or not is_convex([pts[k] for k in cand]):
                    continue
                area = signed_area([pts[k] for k in cand])
                if best is None or area > best[0]:
                    best = (area, i, j, cand)
        if best is None:
            break
        _, i, j, cand = best
        pieces[i] = cand
        del pieces[j]
    return [[pts[k] for k in drop_collinear_idx(p, pts)] for p in pieces]


def drop_collinear_idx(piece, pts):
    out = list(piece)
    changed = True
    while changed and len(out) > 3:
        changed = False
        for i in range(len(out)):
            p, q, r = pts[out[i - 1]], pts[out[i]], pts[out[(i + 1) % len(out)]]
            if abs(cross(p, q, r)) < 1e-6:
                del out[i]
                changed = True
                break
    return out


def _merge(a, b):
    """Union of two index polygons sharing exactly one edge, or None."""
    for i in range(len(a)):
        u, v = a[i], a[(i + 1) % len(a)]
        for j in range(len(b)):
            if b[j] == v and b[(j + 1) % len(b)] == u:
                # walk a from v round to u, then b from u round to v
                ra = a[i + 1:] + a[:i + 1]          # starts at v, ends at u
                rb = b[j + 1:] + b[:j + 1]          # starts at u, ends at v
                return ra[:-1] + rb[:-1]
    return None


def point_in_convex(p, poly, margin=0.0):
    """True if p lies inside the ccw convex polygon, at least margin away
    from every edge."""
    for i, a in enumerate(poly):
        b = poly[(i + 1) % len(poly)]
        if cross(a, b, p) / math.dist(a, b) < margin:
            return False
    return True


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)

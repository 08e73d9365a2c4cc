"""The test interiors of the rendering tests, built with the writer's helpers: quads with chosen
light maps and materials, grids of small quads for the draw-call counts, a lit room, rooms joined
by portals (a chain, a cycle, one whose far room no eye in the first can see), static meshes
with an embedded or a file texture, and a large generated interior for the benchmarks.

Everything faces -y unless said otherwise: a camera at negative y looking along +y sees the
front of each surface.
"""

from difFormat import FLIP, Interior, Mirror, StaticMesh, empty, node, solid
from difWriter import Builder, chain, finish, picture, quad, quad_outline, resource, zone


def bound_xz(itr, b, reach=50):
    """Wraps the tree in the planes x and z = +-reach: beyond them lies the outside, zone 0."""
    planes = [b.plane(p) for p in ((1, 0, 0, -reach), (-1, 0, 0, -reach), (0, 0, 1, -reach), (0, 0, -1, -reach))]
    shift = len(planes)

    def moved(ref):
        kind, i = ref
        return node(i + shift) if kind == "node" else ref

    inner = [(p, moved(front), moved(back)) for p, front, back in itr.bsp_nodes]
    itr.bsp_nodes = chain(planes, node(shift)) + inner


def lit_quad(light_map, material):
    """The minimal quad (64 x 64 in y = 0, facing -y) with its own light map and material."""
    itr = quad(14)
    itr.light_maps = [(picture(light_map), 1)]
    itr.materials = [material]
    return resource(itr)


def alarm_quad():
    """The white quad under the grey-64 light map, and under the red one in alarm mode."""
    itr = quad(14)
    itr.light_maps = [(picture("lmGrey64.png"), 1), (picture("lmRed.png"), 1)]
    itr.materials = ["white"]
    itr.has_alarm_state = 1
    itr.alarm_lmap_indices = [1]
    return resource(itr)


def clamped_quad():
    """The quad with a light map whose coordinates run far outside the map (code 0x2042,
    offsets 0.5 and 0.25) over the two-coloured palette map."""
    from difFormat import lmap_code
    itr = quad(14)
    itr.light_maps = [(picture("lmPalette.png"), 1)]
    itr.materials = ["white"]
    itr.surfaces[0]["lmapTexGen"] = (lmap_code(1, 1, 2), 0.5, 0.25)
    return resource(itr)


def wall_quad(b, lo_x, hi_x, lo_z, hi_z, y, plane_ref, light_map=0, texture=0):
    """A quad of the plane y = const facing -y."""
    corners = [(lo_x, y, lo_z), (hi_x, y, lo_z), (hi_x, y, hi_z), (lo_x, y, hi_z)]
    outline = [b.point(p) for p in quad_outline(corners, (0, -1, 0))]
    return b.surface(outline, plane_ref, light_map=light_map, alarm_map=light_map, texture=texture)


def quads(n, light_maps, group):
    """n x n unit quads in y = 0 facing -y, x and z from -n/2; quad k takes light map
    (k // group) % len(light_maps), one material."""
    itr = Interior(14)
    b = Builder(itr)
    ref = b.plane((0, -1, 0, 0))
    half = n / 2.0
    for k in range(n * n):
        i, j = k % n, k // n
        wall_quad(b, i - half, i + 1 - half, j - half, j + 1 - half, 0, ref, light_map=(k // group) % len(light_maps))
    itr.bsp_nodes = [(ref, empty(0), empty(0))]
    itr.zones = [zone(0, len(itr.surfaces))]
    itr.zone_surfaces = list(range(len(itr.surfaces)))
    itr.materials = ["white"]
    itr.light_maps = [(picture(name), 1) for name in light_maps]
    finish(itr, (-half, -1, -half), (half, 1, half))
    return resource(itr)


def batch_edge(triangles):
    """triangles one-triangle surfaces and then one quad, all in y = 0: a batch of 3 x
    triangles indices before the quad's six."""
    itr = Interior(14)
    b = Builder(itr)
    ref = b.plane((0, -1, 0, 0))
    side = 40
    for k in range(triangles):
        x, z = (k % side) * 0.5, (k // side) * 0.5
        outline = [b.point(p) for p in quad_outline([(x, 0, z), (x + 0.4, 0, z), (x, 0, z + 0.4)], (0, -1, 0))]
        b.surface(outline, ref, rect=(0, 0, 1, 1))
    wall_quad(b, -2, -1, -2, -1, 0, ref)
    itr.bsp_nodes = [(ref, empty(0), empty(0))]
    itr.zones = [zone(0, len(itr.surfaces))]
    itr.zone_surfaces = list(range(len(itr.surfaces)))
    itr.materials = ["white"]
    itr.light_maps = [(picture("lmGrey128.png"), 1)]
    finish(itr, (-2, -1, -2), (side * 0.5, 1, side * 0.5))
    return resource(itr)


def light_walls():
    """Two solid slabs y in [0, 1], z in [-5, 5]: A at x -15..-5 and B at x 5..15, each its own
    solid leaf on its side of x = 0 (dynamic lights find surfaces through the leaves their box
    reaches); grey-64 light map, material "white"."""
    itr = Interior(14)
    b = Builder(itr)
    slabs = []
    for k, (lo, hi) in enumerate((((-15, 0, -5), (-5, 1, 5)), ((5, 0, -5), (15, 1, 5)))):
        planes, refs, _ = b.box(lo, hi, visible=True)
        itr.bsp_solid_leaves.append((len(itr.solid_leaf_surfaces), len(refs)))
        itr.solid_leaf_surfaces += refs
        slabs.append(planes)
    middle = b.plane((1, 0, 0, 0))
    itr.bsp_nodes = [(middle, node(7), node(1))]
    for k, planes in enumerate(slabs):
        first = len(itr.bsp_nodes)
        for m, ref in enumerate(planes):
            back = node(first + m + 1) if m < 5 else solid(k)
            itr.bsp_nodes.append((ref, empty(0), back))
    itr.zones = [zone(0, len(itr.surfaces))]
    itr.zone_surfaces = list(range(len(itr.surfaces)))
    itr.materials = ["white"]
    itr.light_maps = [(picture("lmGrey64.png"), 1)]
    finish(itr, (-15, 0, -5), (15, 1, 5))
    return resource(itr)


def lit_room():
    """A closed room [-4, 4] x [-4, 4] x [0, 4] (zone 1) in solid: its walls face in. The +y
    wall has light map 0 (grey 128), the +x wall light map 1 (grey 64), both the material
    "wall"; the other four light map 0 and "white"."""
    from difWriter import box_faces
    itr = Interior(14)
    b = Builder(itr)
    lo, hi = (-4, -4, 0), (4, 4, 4)
    refs = []
    for plane, corners in box_faces(lo, hi):
        ref = b.plane(plane)
        refs.append(ref)
        outline = [b.point(c) for c in reversed(corners)]
        texture, light_map = 1, 0
        if plane[1] == 1:
            texture = 0
        elif plane[0] == 1:
            texture, light_map = 0, 1
        b.surface(outline, ref | FLIP, light_map=light_map, alarm_map=light_map, texture=texture)
    from difFormat import solid
    for k, ref in enumerate(refs):
        back = node(k + 1) if k < 5 else empty(1)
        itr.bsp_nodes.append((ref, solid(0), back))
    itr.bsp_solid_leaves = [(0, 0)]
    itr.zones = [zone(), zone(0, 6)]
    itr.zone_surfaces = list(range(6))
    itr.materials = ["wall", "white"]
    itr.light_maps = [(picture("lmGrey128.png"), 1), (picture("lmGrey64.png"), 1)]
    finish(itr, lo, hi)
    return resource(itr)


def portal_chain(holes, end_texture="red"):
    """Rooms along y joined by portals: zone k (1 up) is y in [8 (k - 2), 8 (k - 1)), the first
    below 0 and the last open to +y. Between zone k and k + 1 stands a grey wall at y = 8 (k - 1)
    (x and z in [-4, 4] x [0, 4], belonging to zone k) with a hole (x0, x1) at z 1..3, the
    portal. The last zone has a red wall at its far end."""
    itr = Interior(14)
    b = Builder(itr)
    zones = len(holes) + 1
    planes = [b.plane((0, 1, 0, -8.0 * k)) for k in range(len(holes))]
    zone_surfaces = [[] for _ in range(zones + 1)]
    zone_portals = [[] for _ in range(zones + 1)]
    for k, (x0, x1) in enumerate(holes):
        y = 8.0 * k
        facing = planes[k] | FLIP
        pieces = [(-4, x0, 0, 4), (x1, 4, 0, 4), (x0, x1, 0, 1), (x0, x1, 3, 4)]
        for lo_x, hi_x, lo_z, hi_z in pieces:
            zone_surfaces[k + 1].append(wall_quad(b, lo_x, hi_x, lo_z, hi_z, y, facing, light_map=1))
        fan = [b.point(p) for p in ((x0, y, 1), (x1, y, 1), (x1, y, 3), (x0, y, 3))]
        itr.winding_runs.append((len(itr.windings), 4))
        itr.windings += fan
        itr.tex_mat_indices += [0] * 4
        portal = len(itr.portals)
        itr.portals.append((planes[k], 1, len(itr.winding_runs) - 1, k + 2, k + 1))
        zone_portals[k + 1].append(portal)
        zone_portals[k + 2].append(portal)
    far = 8.0 * len(holes)
    end = b.plane((0, -1, 0, far))
    zone_surfaces[zones].append(wall_quad(b, -4, 4, 0, 4, far, end, light_map=0, texture=1))
    for k in range(len(holes)):
        back = empty(k + 1)
        front = node(k + 1) if k + 1 < len(holes) else empty(zones)
        itr.bsp_nodes.append((planes[k], front, back))
    itr.zones = [zone()]
    for z in range(1, zones + 1):
        start = len(itr.zone_surfaces)
        itr.zone_surfaces += zone_surfaces[z]
        portal_start = len(itr.zone_portal_list)
        itr.zone_portal_list += zone_portals[z]
        itr.zones.append(zone(start, len(zone_surfaces[z]), portal_start, len(zone_portals[z])))
    bound_xz(itr, b)
    itr.materials = ["white", end_texture]
    itr.light_maps = [(picture("lmGrey128.png"), 1), (picture("lmGrey64.png"), 1)]
    finish(itr, (-4, -8, 0), (4, far, 4))
    return resource(itr)


def portal_cycle():
    """Three zones around the z axis that see one another in a ring: zone 1 is y < 0, zone 2
    y >= 0 with x < 0, zone 3 y >= 0 with x >= 0. Portals: 1-2 in y = 0 at x -3..-1, 3-1 in
    y = 0 at x 1..3, 2-3 in x = 0 at y 1..3; all at z 1..3. Zones 2 and 3 each have a wall
    at y = 6 facing -y, red and white."""
    itr = Interior(14)
    b = Builder(itr)
    y0 = b.plane((0, 1, 0, 0))
    x0 = b.plane((1, 0, 0, 0))
    wall = b.plane((0, -1, 0, 6))
    itr.bsp_nodes = [(y0, node(1), empty(1)), (x0, empty(3), empty(2))]

    def fan(points):
        itr.winding_runs.append((len(itr.windings), len(points)))
        itr.windings += [b.point(p) for p in points]
        itr.tex_mat_indices += [0] * len(points)
        return len(itr.winding_runs) - 1

    f12 = fan([(-3, 0, 1), (-1, 0, 1), (-1, 0, 3), (-3, 0, 3)])
    f31 = fan([(1, 0, 1), (3, 0, 1), (3, 0, 3), (1, 0, 3)])
    f23 = fan([(0, 1, 1), (0, 3, 1), (0, 3, 3), (0, 1, 3)])
    itr.portals = [(y0, 1, f12, 2, 1), (y0, 1, f31, 3, 1), (x0, 1, f23, 3, 2)]
    red = wall_quad(b, -4, 0, 0, 4, 6, wall, texture=1)
    white = wall_quad(b, 0, 4, 0, 4, 6, wall, texture=0)
    itr.zones = [zone(), zone(0, 0, 0, 2), zone(0, 1, 2, 2), zone(1, 1, 4, 2)]
    itr.zone_surfaces = [red, white]
    itr.zone_portal_list = [0, 1, 0, 2, 1, 2]
    bound_xz(itr, b)
    itr.materials = ["white", "red"]
    itr.light_maps = [(picture("lmGrey128.png"), 1)]
    finish(itr, (-4, -6, 0), (4, 6, 4))
    return resource(itr)


def portal_ladder(walls):
    """Zones 1 .. walls + 1 along y as in portal_chain, each wall (no surfaces) open whole
    through two portals of the same polygon: the paths from the first zone to the last double
    with every wall."""
    itr = Interior(14)
    b = Builder(itr)
    planes = [b.plane((0, 1, 0, -8.0 * k)) for k in range(walls)]
    zone_portals = [[] for _ in range(walls + 2)]
    for k in range(walls):
        y = 8.0 * k
        for x0, x1 in ((-4, 4), (-4, 4)):
            itr.winding_runs.append((len(itr.windings), 4))
            itr.windings += [b.point(p) for p in ((x0, y, 0), (x1, y, 0), (x1, y, 4), (x0, y, 4))]
            itr.tex_mat_indices += [0] * 4
            zone_portals[k + 1].append(len(itr.portals))
            zone_portals[k + 2].append(len(itr.portals))
            itr.portals.append((planes[k], 1, len(itr.winding_runs) - 1, k + 2, k + 1))
        front = node(k + 1) if k + 1 < walls else empty(walls + 1)
        itr.bsp_nodes.append((planes[k], front, empty(k + 1)))
    itr.zones = [zone()]
    for z in range(1, walls + 2):
        start = len(itr.zone_portal_list)
        itr.zone_portal_list += zone_portals[z]
        itr.zones.append(zone(0, 0, start, len(zone_portals[z])))
    finish(itr, (-4, -8, 0), (4, 8.0 * walls, 4))
    return resource(itr)


def shared_surface():
    """The portal room whose far red wall (zone 2) zone 1 lists too, and a quad in y = -2 with
    its flipped twin in zone 1: the one facing -y and the one facing +y."""
    res = portal_chain([(-1, 1)])
    itr = res.details[0]
    b = Builder(itr)
    red = itr.zones[2]["surfaceStart"]
    plane = b.plane((0, 1, 0, 2))
    twins = [wall_quad(b, -1, 1, 0, 1, -2, plane | FLIP), wall_quad(b, -1, 1, 0, 1, -2, plane)]
    first = itr.zones[1]
    ones = itr.zone_surfaces[first["surfaceStart"]:first["surfaceStart"] + first["surfaceCount"]]
    ones += [itr.zone_surfaces[red]] + twins
    twos = [itr.zone_surfaces[red]]
    itr.zone_surfaces = ones + twos
    itr.zones[1] = zone(0, len(ones), first["portalStart"], first["portalCount"])
    second = itr.zones[2]
    itr.zones[2] = zone(len(ones), 1, second["portalStart"], second["portalCount"])
    return res


def mesh_quad(embedded):
    """The white quad with a static mesh in front of it (y = -1, x and z in [-2, 2], facing
    -y) of material "m": its texture embedded green when embedded, else from the file m.png."""
    itr = quad(14)
    itr.light_maps = [(picture("lmGrey128.png"), 1)]
    itr.materials = ["white"]
    mesh = StaticMesh()
    mesh.vertices = [(-2, -1, -2), (-2, -1, 2), (2, -1, -2), (2, -1, 2)]
    mesh.normals = [(0, -1, 0)] * 4
    mesh.diffuse_uvs = [(0, 0), (0, 1), (1, 0), (1, 1)]
    mesh.lightmap_uvs = [(0.5, 0.5)] * 4
    mesh.indices = [0, 1, 2, 3]
    mesh.primitives = [{"start": 0, "count": 4, "diffuse": 0, "lightMap": 0}]
    mesh.materials = ["m"]
    mesh.textures = [picture("lmGreen.png") if embedded else None]
    itr.static_meshes = [mesh]
    itr.zones = [zone(0, 1, mesh_start=0, mesh_count=1)]
    itr.zone_static_meshes = [0]
    return resource(itr)


# ---- benchmark interiors ----------------------------------------------------------------------

def filled_chain(zones, triangles):
    """portal_chain of zones rooms through centred holes, each room also holding triangles
    one-triangle surfaces in four planes y = const across it, alternately facing -y and +y
    (half of them face a camera in the first room), in runs of eight that take the two
    materials and the two light maps in turn."""
    res = portal_chain([(-1, 1)] * (zones - 1))
    itr = res.details[0]
    b = Builder(itr)
    extra = [[] for _ in range(zones + 1)]
    for z in range(1, zones + 1):
        base = 8.0 * (z - 2)
        for k in range(triangles):
            y = base + 1.5 + (k % 4) * 1.5
            facing = -1 if (k // 4) % 2 == 0 else 1
            ref = b.plane((0, facing, 0, -facing * y))
            x, h = -3.5 + (k % 28) * 0.25, 0.25 + ((k // 28) % 14) * 0.25
            corners = [(x, y, h), (x + 0.2, y, h), (x, y, h + 0.2)]
            if facing > 0:
                corners.reverse()
            run = (k // 8) % 4
            extra[z].append(b.surface([b.point(c) for c in corners], ref, light_map=run % 2,
                                      alarm_map=run % 2, texture=run // 2))
    lists = []
    for z in range(1, zones + 1):
        first = itr.zones[z]
        own = itr.zone_surfaces[first["surfaceStart"]:first["surfaceStart"] + first["surfaceCount"]]
        itr.zones[z] = zone(sum(len(l) for l in lists), len(own) + len(extra[z]), first["portalStart"],
                            first["portalCount"])
        lists.append(own + extra[z])
    itr.zone_surfaces = [s for l in lists for s in l]
    return res


def portal_grid(n):
    """n x n rooms of 8 x 8 x 4 (x, y in [0, 8n]), zone 1 + i + n j for room (i, j), each joined
    to its neighbours by a portal at 1..7 along the shared wall and z 0.5..3.5; beyond the outer
    walls lies the outside. No surfaces: the zone rectangles alone."""
    itr = Interior(14)
    b = Builder(itr)
    zone_portals = [[] for _ in range(n * n + 1)]

    def zone_of(i, j):
        return 1 + i + n * j

    def fan(points):
        itr.winding_runs.append((len(itr.windings), len(points)))
        itr.windings += [b.point(p) for p in points]
        itr.tex_mat_indices += [0] * len(points)
        return len(itr.winding_runs) - 1

    for j in range(n):
        for i in range(n):
            if i + 1 < n:
                x = 8.0 * (i + 1)
                ref = b.plane((1, 0, 0, -x))
                y = 8.0 * j
                run = fan([(x, y + 1, 0.5), (x, y + 7, 0.5), (x, y + 7, 3.5), (x, y + 1, 3.5)])
                zone_portals[zone_of(i, j)].append(len(itr.portals))
                zone_portals[zone_of(i + 1, j)].append(len(itr.portals))
                itr.portals.append((ref, 1, run, zone_of(i + 1, j), zone_of(i, j)))
            if j + 1 < n:
                y = 8.0 * (j + 1)
                ref = b.plane((0, 1, 0, -y))
                x = 8.0 * i
                run = fan([(x + 1, y, 0.5), (x + 7, y, 0.5), (x + 7, y, 3.5), (x + 1, y, 3.5)])
                zone_portals[zone_of(i, j)].append(len(itr.portals))
                zone_portals[zone_of(i, j + 1)].append(len(itr.portals))
                itr.portals.append((ref, 1, run, zone_of(i, j + 1), zone_of(i, j)))
    size = 8.0 * n
    bounds = [b.plane(p) for p in ((-1, 0, 0, 0), (1, 0, 0, -size), (0, -1, 0, 0), (0, 1, 0, -size))]
    itr.bsp_nodes = chain(bounds, node(len(bounds)))

    def build(ilo, ihi, jlo, jhi):
        if ihi - ilo > 1:
            mid = (ilo + ihi) // 2
            ref = b.plane((1, 0, 0, -8.0 * mid))
        elif jhi - jlo > 1:
            mid = (jlo + jhi) // 2
            ref = b.plane((0, 1, 0, -8.0 * mid))
        else:
            return empty(zone_of(ilo, jlo))
        at = len(itr.bsp_nodes)
        itr.bsp_nodes.append(None)
        if ihi - ilo > 1:
            front, back = build(mid, ihi, jlo, jhi), build(ilo, mid, jlo, jhi)
        else:
            front, back = build(ilo, ihi, mid, jhi), build(ilo, ihi, jlo, mid)
        itr.bsp_nodes[at] = (ref, front, back)
        return node(at)

    build(0, n, 0, n)
    itr.zones = [zone()]
    for z in range(1, n * n + 1):
        start = len(itr.zone_portal_list)
        itr.zone_portal_list += zone_portals[z]
        itr.zones.append(zone(0, 0, start, len(zone_portals[z])))
    finish(itr, (0, 0, 0), (size, size, 4))
    return resource(itr)


def triangle_runs(count):
    """count one-triangle surfaces in four planes y = 0, 1, 2, 3 facing -y (x and z in
    [-5, 5]), all in zone 0, in runs of eight that take the two materials and the two light
    maps in turn: count / 8 runs of (texture, light map) in surface order."""
    itr = Interior(14)
    b = Builder(itr)
    refs = [b.plane((0, -1, 0, float(y))) for y in range(4)]
    for k in range(count):
        y = k % 4
        x, z = -5 + ((k // 4) % 40) * 0.25, -5 + ((k // 160) % 40) * 0.25
        corners = quad_outline([(x, y, z), (x + 0.2, y, z), (x, y, z + 0.2)], (0, -1, 0))
        run = (k // 8) % 4
        b.surface([b.point(c) for c in corners], refs[y], light_map=run % 2, alarm_map=run % 2, texture=run // 2)
    itr.bsp_nodes = [(refs[0], empty(0), empty(0))]
    itr.zones = [zone(0, len(itr.surfaces))]
    itr.zone_surfaces = list(range(len(itr.surfaces)))
    itr.materials = ["white", "red"]
    itr.light_maps = [(picture("lmGrey128.png"), 1), (picture("lmGrey64.png"), 1)]
    finish(itr, (-5, 0, -5), (5, 3, 5))
    return resource(itr)


def animated_wall(light_map_png):
    """16 x 16 unit quads in y = 0 facing -y (x and z from -8), quad k lighting the 16 x 16
    texels at (16 (k % 16), 16 (k // 16)) of one 256 x 256 light map. One triggerable loop light
    "pulse" (black at 0 ms, white at 500 ms, 1000 ms) feeds one light slot of every quad through
    a shared 16 x 16 intensity map, so each change of its colour rewrites every rectangle."""
    itr = Interior(14)
    b = Builder(itr)
    ref = b.plane((0, -1, 0, 0))
    n = 16
    for k in range(n * n):
        i, j = k % n, k // n
        corners = [(i - 8, 0, j - 8), (i - 7, 0, j - 8), (i - 7, 0, j - 7), (i - 8, 0, j - 7)]
        outline = [b.point(p) for p in quad_outline(corners, (0, -1, 0))]
        b.surface(outline, ref, rect=(16 * i, 16 * j, 16, 16))
        itr.surfaces[-1].update(lightCount=1, lightStateInfoStart=k)
    itr.num_light_state_entries = n * n
    itr.bsp_nodes = [(ref, empty(0), empty(0))]
    itr.zones = [zone(0, len(itr.surfaces))]
    itr.zone_surfaces = list(range(len(itr.surfaces)))
    itr.materials = ["white"]
    itr.light_maps = [(light_map_png, 1)]
    itr.light_names = b"pulse\0"
    itr.animated_lights = [(0, 0, 2, 2, 1000)]
    itr.light_states = [(0, 0, 0, 0, 0, n * n), (255, 255, 255, 500, n * n, n * n)]
    itr.state_data = [(k, 0, k) for k in range(n * n)] * 2
    itr.state_bytes = bytes(range(256))
    finish(itr, (-8, -1, -8), (8, 1, 8))
    return resource(itr)


def render_bench_fixtures(light_map_png):
    from difWriter import city
    return {
        "benchLights": animated_wall(light_map_png),
        "benchZoneChain": filled_chain(64, 312),
        "benchPortalChain": portal_chain([(-1, 1)] * 63),
        "benchPortalGrid": portal_grid(4),
        "benchRuns": triangle_runs(1000),
        "benchTown": resource(city(13, [(picture("lmGrey128.png"), 1)])),
        "benchMirror": mirror_quad(),
    }


def mirror_quad():
    """The minimal quad (64 x 64 in y = 0, facing -y) as a mirror of alpha 0 in the outside
    zone: it shows only what it reflects. The zone does not list the surface, which only the
    mirror draws."""
    itr = quad(14)
    itr.zones = [zone(0, 0)]
    itr.zone_surfaces = []
    itr.materials = ["white"]
    itr.light_maps = [(picture("lmGrey128.png"), 1)]
    itr.sub_objects = [Mirror(detail=0, zone=0, alpha=0.0, surface_count=1, surface_start=0, centroid=(0, 0, 0))]
    return resource(itr)


def render_fixtures():
    return {
        "mirrorQuad": mirror_quad(),
        "quadGrey64": lit_quad("lmGrey64.png", "white"),
        "quadGrey128": lit_quad("lmGrey128.png", "white"),
        "quadNull": lit_quad("lmGrey128.png", "NULL"),
        "quadLowerNull": lit_quad("lmGrey128.png", "null"),
        "quadSkin": lit_quad("lmGrey128.png", "wall.blnd"),
        "quadClamped": clamped_quad(),
        "quadAlarm": alarm_quad(),
        "quads100": quads(10, ["lmGrey64.png"], 100),
        "quadsAlternating": quads(10, ["lmGrey128.png", "lmGrey64.png"], 10),
        "batchEdge1363": batch_edge(1363),
        "batchEdge1364": batch_edge(1364),
        "litRoom": lit_room(),
        "lightWalls": light_walls(),
        "portalRoom": portal_chain([(-1, 1)]),
        "portalChain": portal_chain([(-1, 1), (-1, 1), (-1, 1)]),
        "portalHidden": portal_chain([(-1, 1), (2, 3)]),
        "portalCycle": portal_cycle(),
        "portalLadder": portal_ladder(16),
        "sharedSurface": shared_surface(),
        "meshEmbedded": mesh_quad(True),
        "meshFile": mesh_quad(False),
    }

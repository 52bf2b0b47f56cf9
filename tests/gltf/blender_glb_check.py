# Imports a .glb file and the FBX file of the same actor into empty Blender scenes and compares
# what the two imports make of them.
#
#   blender -b --factory-startup --python blender_glb_check.py -- FILE.glb FILE.fbx
#
# Checks, against the FBX import: an armature with every bone at the same place (world space,
# within 1e-4); per mesh the same vertices in the rest pose, the same faces facing the same way,
# the same number of UV layers with the same coordinates, vertex groups with the same weights
# where a vertex has at most four influences; per material an image texture whose picture
# loads and feeds the base colour where the FBX material has one. Then poses each bone of the
# glTF import in turn: exactly the vertices weighted to it or to one of its descendants move.
#
# Prints one line per mismatch and a last line "BLENDER GLB CHECK: OK" or
# "BLENDER GLB CHECK: FAILED (n mismatches)". Exit code 0 when everything matches, 1 on a
# mismatch, 2 when the arguments are wrong or an import fails.

import os
import sys
import warnings

# Blender 3.4's glTF importer (as Debian ships it) still names numpy.bool, which numpy 1.24 no
# longer has, and it needs Debian's own Python modules (numpy among them) on the path. Both are
# set up here, before anything imports the importer.
if "/usr/lib/python3/dist-packages" not in sys.path:
    sys.path.append("/usr/lib/python3/dist-packages")
import numpy

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    try:
        numpy.bool
    except AttributeError:
        numpy.bool = bool

import bpy

TOLERANCE = 1e-4
WEIGHT_TOLERANCE = 1e-4
MOVED = 1e-6

problems = []


def problem(text):
    problems.append(text)
    print("MISMATCH: " + text)


def finish(code):
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(code)


def close(a, b, tol):
    return len(a) == len(b) and all(abs(x - y) <= tol for x, y in zip(a, b))


def fmt(v):
    return "(" + ", ".join("%.6g" % x for x in v) + ")"


def material_picture(material):
    """The picture that feeds the material's base colour, as (name, width, height), or None."""
    if material is None or not material.use_nodes:
        return None
    for node in material.node_tree.nodes:
        if node.type != 'BSDF_PRINCIPLED':
            continue
        socket = node.inputs.get("Base Color")
        for link in socket.links if socket else []:
            source = link.from_node
            if source.type == 'TEX_IMAGE' and source.image is not None:
                image = source.image
                return (image.name, image.size[0], image.size[1])
    return None


def read_scene(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        if path.lower().endswith(".glb"):
            result = bpy.ops.import_scene.gltf(filepath=path)
        else:
            result = bpy.ops.import_scene.fbx(filepath=path)
    except Exception as e:  # the importer's own failure
        print("IMPORT FAILED: %s: %s" % (path, e))
        finish(2)
    if 'FINISHED' not in result:
        print("IMPORT FAILED: %s" % path)
        finish(2)
    scene = {"bones": {}, "meshes": {}}
    for obj in bpy.data.objects:
        if obj.type == 'ARMATURE':
            for bone in obj.data.bones:
                scene["bones"][bone.name] = tuple(obj.matrix_world @ bone.head_local)
    for obj in bpy.data.objects:
        if obj.type != 'MESH':
            continue
        mesh = obj.data
        groups = {g.index: g.name for g in obj.vertex_groups}
        scene["meshes"][obj.name] = {
            "positions": [tuple(obj.matrix_world @ v.co) for v in mesh.vertices],
            "weights": [{groups[g.group]: g.weight for g in v.groups if g.weight > 0} for v in mesh.vertices],
            "polygons": [(tuple(p.vertices), tuple(obj.matrix_world.to_3x3() @ p.normal)) for p in mesh.polygons],
            "uvs": [[tuple(layer.data[i].uv) for i in range(len(layer.data))] for layer in mesh.uv_layers],
            "corners": [l.vertex_index for l in mesh.loops],
            "pictures": [material_picture(slot.material) for slot in obj.material_slots],
        }
    return scene


def uv_per_vertex(mesh):
    """Each UV layer as one (u, v) per vertex (the files carry one per vertex)."""
    layers = []
    for layer in mesh["uvs"]:
        per_vertex = {}
        for corner, uv in enumerate(layer):
            per_vertex.setdefault(mesh["corners"][corner], uv)
        layers.append(per_vertex)
    return layers


def compare(glb, fbx):
    for name, head in fbx["bones"].items():
        if name not in glb["bones"]:
            problem("bone %s: missing from the glTF import" % name)
        elif not close(glb["bones"][name], head, TOLERANCE):
            problem("bone %s: at %s, the FBX import has %s" % (name, fmt(glb["bones"][name]), fmt(head)))
    for name, want in fbx["meshes"].items():
        got = glb["meshes"].get(name)
        if got is None:
            problem("mesh %s: missing from the glTF import" % name)
            continue
        if len(got["positions"]) != len(want["positions"]):
            problem("mesh %s: %d vertices, the FBX import has %d" % (name, len(got["positions"]), len(want["positions"])))
            continue
        for v, (a, b) in enumerate(zip(got["positions"], want["positions"])):
            if not close(a, b, TOLERANCE):
                problem("mesh %s vertex %d: at %s, the FBX import has %s" % (name, v, fmt(a), fmt(b)))
        if len(got["polygons"]) != len(want["polygons"]):
            problem("mesh %s: %d faces, the FBX import has %d" % (name, len(got["polygons"]), len(want["polygons"])))
        for f, (a, b) in enumerate(zip(got["polygons"], want["polygons"])):
            if sorted(a[0]) != sorted(b[0]) or not close(a[1], b[1], 1e-3):
                problem("mesh %s face %d: %s facing %s, the FBX import has %s facing %s" %
                        (name, f, a[0], fmt(a[1]), b[0], fmt(b[1])))
        got_uvs, want_uvs = uv_per_vertex(got), uv_per_vertex(want)
        if len(got_uvs) != len(want_uvs):
            problem("mesh %s: %d UV layers, the FBX import has %d" % (name, len(got_uvs), len(want_uvs)))
        for k, (a, b) in enumerate(zip(got_uvs, want_uvs)):
            for v in b:
                if v not in a or not close(a[v], b[v], 1e-5):
                    problem("mesh %s UV layer %d vertex %d: %s, the FBX import has %s" %
                            (name, k, v, fmt(a.get(v, ())), fmt(b[v])))
                    break
        for v, (a, b) in enumerate(zip(got["weights"], want["weights"])):
            if len(b) > 4:
                continue
            # Vertices the FBX file leaves unweighted follow the actor's root in the glTF file.
            a = {g: w for g, w in a.items() if g in fbx["bones"]}
            # glTF weights sum to one (the format requires it); the model's may not quite.
            total = sum(b.values())
            if total > 0:
                b = {g: w / total for g, w in b.items()}
            if set(a) != set(b) or any(abs(a[g] - b[g]) > WEIGHT_TOLERANCE for g in b):
                problem("mesh %s vertex %d: weights %s, the FBX import has %s" % (name, v, a, b))
        for slot, (a, b) in enumerate(zip(got["pictures"], want["pictures"])):
            if b is not None and (a is None or a[1] == 0 or a[1:] != b[1:]):
                problem("mesh %s material %d: base colour picture %s, the FBX import has %s" % (name, slot, a, b))


def descendants(bone):
    names = {bone.name}
    for child in bone.children_recursive:
        names.add(child.name)
    return names


def check_posing():
    armatures = [o for o in bpy.data.objects if o.type == 'ARMATURE']
    meshes = [o for o in bpy.data.objects if o.type == 'MESH']
    for armature in armatures:
        for bone in armature.data.bones:
            moved_by = descendants(bone)
            pose_bone = armature.pose.bones[bone.name]
            pose_bone.location = (0.1, 0.2, 0.3)
            bpy.context.view_layer.update()
            depsgraph = bpy.context.evaluated_depsgraph_get()
            for obj in meshes:
                rest = [v.co.copy() for v in obj.data.vertices]
                evaluated = obj.evaluated_get(depsgraph)
                posed = evaluated.to_mesh()
                groups = {g.index: g.name for g in obj.vertex_groups}
                for v, vertex in enumerate(obj.data.vertices):
                    weighted = any(groups[g.group] in moved_by and g.weight > 0 for g in vertex.groups)
                    moved = (posed.vertices[v].co - rest[v]).length > MOVED
                    if moved != weighted:
                        problem("posing bone %s: vertex %d of %s %s" %
                                (bone.name, v, obj.name, "moves" if moved else "stays"))
                evaluated.to_mesh_clear()
            pose_bone.location = (0, 0, 0)
            bpy.context.view_layer.update()


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) != 2:
        print("usage: blender -b --python blender_glb_check.py -- FILE.glb FILE.fbx")
        finish(2)
    fbx = read_scene(argv[1])
    glb = read_scene(argv[0])
    if not glb["meshes"]:
        problem("the glTF import has no mesh")
    compare(glb, fbx)
    check_posing()
    if problems:
        print("BLENDER GLB CHECK: FAILED (%d mismatches)" % len(problems))
        finish(1)
    print("BLENDER GLB CHECK: OK")
    finish(0)


main()

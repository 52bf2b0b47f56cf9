# Imports an FBX file into an empty Blender scene and checks it against expectations.
#
#   blender -b --factory-startup --python blender_import_check.py -- FILE.fbx EXPECT.json
#
# Prints one line per mismatch and a last line "BLENDER IMPORT CHECK: OK" or
# "BLENDER IMPORT CHECK: FAILED (n mismatches)". Exit code 0 when everything
# matches, 1 on a mismatch, 2 when the arguments are wrong or the import fails.
#
# EXPECT.json (every key optional unless noted; coordinates are the file's own,
# Y up, and are mapped to Blender's Z-up world as the importer maps them):
# {
#   "tolerance": 1e-4,                 positions and UVs
#   "weight_tolerance": 1e-5,
#   "normal_tolerance_degrees": 1.0,
#   "armature": {
#     "name": "Knight",                the armature object
#     "bones": [{"name": "Hips", "parent": null, "head": [x, y, z]}],
#     "exact": true                    no bones beyond the listed ones
#   },
#   "armature_absent": true,           the file must import without an armature
#   "meshes": [{
#     "name": "Mesh_0",                required: the mesh object
#     "vertex_count": 8,
#     "positions": [[x, y, z], ...],   per vertex, rest pose, world
#     "normals": [[x, y, z], ...],     per vertex
#     "uv_layers": ["UVChannel_1"],    names in order
#     "uvs": {"UVChannel_1": [[u, v], ...]},  per vertex
#     "materials": [{"name": "Mesh_0", "diffuse": [r, g, b]}],
#     "vertex_groups": {"Hips": [[vertex, weight], ...]},  the groups with weights above 0, exactly
#     "armature": "Knight"             the object of the mesh's armature modifier
#   }]
# }

import json
import math
import os
import sys

import bpy

problems = []


def problem(text):
    problems.append(text)
    print("MISMATCH: " + text)


def finish(code):
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(code)


def to_world(p):
    # The importer turns the file's Y-up axes into Blender's Z-up world.
    return (p[0], -p[2], p[1])


def close(a, b, tol):
    return len(a) == len(b) and all(abs(x - y) <= tol for x, y in zip(a, b))


def fmt(v):
    return "(" + ", ".join("%.6g" % x for x in v) + ")"


def angle_degrees(a, b):
    la = math.sqrt(sum(x * x for x in a))
    lb = math.sqrt(sum(x * x for x in b))
    if la == 0.0 or lb == 0.0:
        return 180.0
    d = max(-1.0, min(1.0, sum(x * y for x, y in zip(a, b)) / (la * lb)))
    return math.degrees(math.acos(d))


def check_armature(expectation, tol):
    name = expectation.get("name")
    armatures = [o for o in bpy.data.objects if o.type == 'ARMATURE']
    if name is not None:
        armatures = [o for o in armatures if o.name == name]
    if len(armatures) != 1:
        problem("expected one armature%s, found %s" %
                (" named %s" % name if name else "", [o.name for o in bpy.data.objects if o.type == 'ARMATURE']))
        return
    arm = armatures[0]
    bones = arm.data.bones
    listed = set()
    for b in expectation.get("bones", []):
        listed.add(b["name"])
        bone = bones.get(b["name"])
        if bone is None:
            problem("armature %s has no bone %s" % (arm.name, b["name"]))
            continue
        parent = bone.parent.name if bone.parent else None
        if "parent" in b and parent != b["parent"]:
            problem("bone %s has parent %s, expected %s" % (b["name"], parent, b["parent"]))
        if "head" in b:
            head = tuple(arm.matrix_world @ bone.head_local)
            want = to_world(b["head"])
            if not close(head, want, tol):
                problem("bone %s rests at %s, expected %s" % (b["name"], fmt(head), fmt(want)))
    if expectation.get("exact", False):
        extra = sorted(set(bones.keys()) - listed)
        if extra:
            problem("armature %s has unexpected bones %s" % (arm.name, extra))


def diffuse_of(material):
    if material.use_nodes and material.node_tree:
        for node in material.node_tree.nodes:
            if node.type == 'BSDF_PRINCIPLED':
                return tuple(node.inputs["Base Color"].default_value)[:3]
    return tuple(material.diffuse_color)[:3]


def check_mesh(expectation, tol, weight_tol, normal_tol):
    obj = bpy.data.objects.get(expectation["name"])
    if obj is None or obj.type != 'MESH':
        problem("no mesh object %s (objects: %s)" % (expectation["name"], [o.name for o in bpy.data.objects]))
        return
    mesh = obj.data
    where = "mesh %s" % obj.name
    if "vertex_count" in expectation and len(mesh.vertices) != expectation["vertex_count"]:
        problem("%s has %d vertices, expected %d" % (where, len(mesh.vertices), expectation["vertex_count"]))
        return
    for i, want in enumerate(expectation.get("positions", [])):
        if i >= len(mesh.vertices):
            break
        got = tuple(obj.matrix_world @ mesh.vertices[i].co)
        if not close(got, to_world(want), tol):
            problem("%s vertex %d at %s, expected %s" % (where, i, fmt(got), fmt(to_world(want))))
    if "normals" in expectation:
        mesh.calc_normals_split()
        rot = obj.matrix_world.to_3x3()
        for loop in mesh.loops:
            want = expectation["normals"][loop.vertex_index]
            got = tuple(rot @ loop.normal)
            if angle_degrees(got, to_world(want)) > normal_tol:
                problem("%s vertex %d normal %s, expected %s" %
                        (where, loop.vertex_index, fmt(got), fmt(to_world(want))))
                break
    if "uv_layers" in expectation:
        names = [u.name for u in mesh.uv_layers]
        if names != expectation["uv_layers"]:
            problem("%s has UV layers %s, expected %s" % (where, names, expectation["uv_layers"]))
    for layer_name, values in expectation.get("uvs", {}).items():
        layer = mesh.uv_layers.get(layer_name)
        if layer is None:
            problem("%s has no UV layer %s" % (where, layer_name))
            continue
        for loop in mesh.loops:
            got = tuple(layer.data[loop.index].uv)
            want = values[loop.vertex_index]
            if not close(got, want, tol):
                problem("%s %s vertex %d at %s, expected %s" % (where, layer_name, loop.vertex_index, fmt(got), fmt(want)))
                break
    if "materials" in expectation:
        got = [m.name if m else None for m in mesh.materials]
        want = [m["name"] for m in expectation["materials"]]
        if got != want:
            problem("%s has materials %s, expected %s" % (where, got, want))
        else:
            for m, w in zip(mesh.materials, expectation["materials"]):
                if "diffuse" in w and not close(diffuse_of(m), w["diffuse"], 1e-4):
                    problem("material %s diffuse %s, expected %s" % (m.name, fmt(diffuse_of(m)), fmt(w["diffuse"])))
    if "vertex_groups" in expectation:
        got = {}
        for v in mesh.vertices:
            for g in v.groups:
                if g.weight > 0.0:
                    got.setdefault(obj.vertex_groups[g.group].name, {})[v.index] = g.weight
        want = {name: {int(p[0]): float(p[1]) for p in pairs if float(p[1]) > 0.0}
                for name, pairs in expectation["vertex_groups"].items()}
        want = {k: v for k, v in want.items() if v}
        if sorted(got) != sorted(want):
            problem("%s has weighted groups %s, expected %s" % (where, sorted(got), sorted(want)))
        for name in sorted(set(got) & set(want)):
            if sorted(got[name]) != sorted(want[name]):
                problem("%s group %s holds vertices %s, expected %s" %
                        (where, name, sorted(got[name]), sorted(want[name])))
                continue
            for v, w in want[name].items():
                if abs(got[name][v] - w) > weight_tol:
                    problem("%s group %s vertex %d weight %.6g, expected %.6g" % (where, name, v, got[name][v], w))
    if "armature" in expectation:
        mods = [m for m in obj.modifiers if m.type == 'ARMATURE']
        targets = [m.object.name if m.object else None for m in mods]
        if targets != [expectation["armature"]]:
            problem("%s is deformed by %s, expected [%s]" % (where, targets, expectation["armature"]))


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) != 2:
        print("usage: blender -b --factory-startup --python blender_import_check.py -- FILE.fbx EXPECT.json")
        finish(2)
    fbx_path, expect_path = argv
    try:
        with open(expect_path, "r", encoding="utf-8") as f:
            expect = json.load(f)
    except (OSError, ValueError) as e:
        print("BLENDER IMPORT CHECK: cannot read %s: %s" % (expect_path, e))
        finish(2)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        result = bpy.ops.import_scene.fbx(filepath=fbx_path)
    except Exception as e:  # the importer reports a malformed file by raising
        print("BLENDER IMPORT CHECK: the import of %s failed: %s" % (fbx_path, e))
        finish(2)
    if 'FINISHED' not in result:
        print("BLENDER IMPORT CHECK: the import of %s did not finish: %s" % (fbx_path, result))
        finish(2)
    tol = float(expect.get("tolerance", 1e-4))
    if "armature" in expect:
        check_armature(expect["armature"], tol)
    if expect.get("armature_absent", False):
        found = [o.name for o in bpy.data.objects if o.type == 'ARMATURE']
        if found:
            problem("expected no armature, found %s" % found)
    for m in expect.get("meshes", []):
        check_mesh(m, tol, float(expect.get("weight_tolerance", 1e-5)),
                   float(expect.get("normal_tolerance_degrees", 1.0)))
    if problems:
        print("BLENDER IMPORT CHECK: FAILED (%d mismatches)" % len(problems))
        finish(1)
    print("BLENDER IMPORT CHECK: OK")
    finish(0)


try:
    main()
except SystemExit:
    raise
except BaseException as e:
    print("BLENDER IMPORT CHECK: the check itself failed: %r" % (e,))
    finish(2)

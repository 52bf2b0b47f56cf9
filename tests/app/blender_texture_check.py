# Imports an FBX file into an empty Blender scene and checks its materials' textures.
#
#   blender -b --factory-startup --python blender_texture_check.py -- FILE.fbx EXPECT.json
#
# EXPECT.json: {"MATERIAL": {"base_colour": [width, height], "normal_map": true}, ...}
# Each named material must have an image texture node whose image loads with that size and feeds
# the Base Color of the material's shader; with "normal_map", a normal map node fed by an image
# texture must feed the shader's Normal. Prints "BLENDER TEXTURE CHECK: OK" or one line per
# mismatch and "BLENDER TEXTURE CHECK: FAILED"; exit code 0, 1 on a mismatch, 2 when the import
# fails.

import json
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


def feeding(socket):
    return [link.from_node for link in socket.links]


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    fbx, expect_path = args[0], args[1]
    with open(expect_path) as f:
        expect = json.load(f)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        bpy.ops.import_scene.fbx(filepath=fbx)
    except Exception as e:
        print("IMPORT FAILED: %s" % e)
        finish(2)
    for name, wanted in expect.items():
        material = bpy.data.materials.get(name)
        if material is None or not material.use_nodes:
            problem("%s: no node material" % name)
            continue
        shaders = [n for n in material.node_tree.nodes if n.type == "BSDF_PRINCIPLED"]
        if not shaders:
            problem("%s: no principled shader" % name)
            continue
        shader = shaders[0]
        images = [n for n in feeding(shader.inputs["Base Color"]) if n.type == "TEX_IMAGE"]
        if not images or images[0].image is None:
            problem("%s: no image texture feeds the base colour" % name)
        else:
            image = images[0].image
            size = [image.size[0], image.size[1]]
            if not image.has_data and size == [0, 0]:
                problem("%s: the image %s does not load" % (name, image.filepath))
            if size != wanted["base_colour"]:
                problem("%s: base colour image is %s, expected %s" % (name, size, wanted["base_colour"]))
        if wanted.get("normal_map"):
            maps = [n for n in feeding(shader.inputs["Normal"]) if n.type == "NORMAL_MAP"]
            if not maps:
                problem("%s: no normal map feeds the shader's normal" % name)
            elif not [n for n in feeding(maps[0].inputs["Color"]) if n.type == "TEX_IMAGE" and n.image]:
                problem("%s: no image texture feeds the normal map" % name)
    if problems:
        print("BLENDER TEXTURE CHECK: FAILED (%d mismatches)" % len(problems))
        finish(1)
    print("BLENDER TEXTURE CHECK: OK")
    finish(0)


main()

// Writes a 250,000-vertex skinned mesh (40 bones, normals, two UV sets) through
// the FBX layer and reports the time of building the scene and of writing it
// at several compression levels and thread counts, with the file sizes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fbx/fbx.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

using namespace tarvox::fbx;

namespace {

// Builds one skinned scene and writes it again and again with different options, passing the
// output to a callback that only adds up its length. BuildScene makes the skeleton first, then the
// mesh, the skin that ties vertices to bones, the material and the bind pose, since the later
// parts read the earlier ones. main reuses that scene for all settings and reports the best of
// three writes for each. With a path as argument it also exports the scene to a real file before
// the manager is destroyed.
constexpr int kVertices = 250000;
constexpr int kBones = 40;
// kGrid * kGrid has to equal kVertices: vertex v lies in column v % kGrid and row v / kGrid, and
// the triangles are indexed on that basis. Change both together.
constexpr int kGrid = 500;  // 500 x 500 vertices

// Peak resident memory of the process in MB, or -1 where unknown.
double PeakMegabytes() {
#ifdef __linux__
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later
    // figure includes the peaks of all earlier steps.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
    return -1.0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Both pointers are plain and nothing is released when a Built goes away; main ends their use by
// destroying the manager.
struct Built {
    FbxManager* manager;
    FbxScene* scene;
};

// A wavy sheet: the values vary as real meshes do, so compression sees realistic data.
Built BuildScene() {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "Tarvox");
    FbxNode* root = FbxNode::Create(scene, "Bench");
    FbxSkeleton* rootAttr = FbxSkeleton::Create(scene, "Bench");
    rootAttr->SetSkeletonType(FbxSkeleton::eRoot);
    root->SetNodeAttribute(rootAttr);
    scene->GetRootNode()->AddChild(root);
    std::vector<FbxNode*> bones;
    // The bones form a binary tree: bone b hangs under bone (b - 1) / 2, so 1 and 2 are children
    // of 0, and 39 is a child of 19. A parent has a smaller number than its child and is already
    // in the vector when it is needed.
    for (int b = 0; b < kBones; ++b) {
        const std::string name = "Bone_" + std::to_string(b);
        FbxNode* bone = FbxNode::Create(scene, name.c_str());
        FbxSkeleton* attr = FbxSkeleton::Create(scene, name.c_str());
        attr->SetSkeletonType(FbxSkeleton::eLimbNode);
        bone->SetNodeAttribute(attr);
        bone->LclTranslation.Set(FbxDouble3(0.0, b == 0 ? 0.0 : 0.05, 0.0));
        bone->LclRotation.Set(FbxDouble3(1.5 * (b % 3), 0.0, 2.0 * (b % 5)));
        (b == 0 ? root : bones[(b - 1) / 2])->AddChild(bone);
        bones.push_back(bone);
    }
    FbxMesh* mesh = FbxMesh::Create(scene, "Mesh_0");
    mesh->InitControlPoints(kVertices);
    FbxGeometryElementNormal* normals = mesh->CreateElementNormal();
    // One normal for each control point, found by position in the array, so the vertex loop has to
    // add normals in the same order as it sets the points.
    normals->SetMappingMode(FbxGeometryElement::eByControlPoint);
    normals->SetReferenceMode(FbxGeometryElement::eDirect);
    normals->GetDirectArray().Reserve(kVertices);
    FbxLayerElementUV* uv[2];
    for (int k = 0; k < 2; ++k) {
        const std::string name = "UVChannel_" + std::to_string(k + 1);
        uv[k] = FbxLayerElementUV::Create(mesh, name.c_str());
        uv[k]->GetDirectArray().Reserve(kVertices);
        // UV set k belongs in layer k. The layer is created only where the mesh does not have it
        // yet, and CreateLayer gives the index used to fetch it.
        FbxLayer* layer = mesh->GetLayer(k);
        if (!layer) layer = mesh->GetLayer(mesh->CreateLayer());
        layer->SetUVs(uv[k], FbxLayerElement::eTextureDiffuse);
    }
    for (int v = 0; v < kVertices; ++v) {
        // Integer remainder and division pick the column and row before scaling: v = 1234 is
        // column 234, row 2, so x = 0.468 and z = 0.004. Both stay below 1.
        const float x = static_cast<float>(v % kGrid) / kGrid, z = static_cast<float>(v / kGrid) / kGrid;
        const float y = 0.1f * std::sin(12.0f * x) * std::cos(9.0f * z);
        mesh->SetControlPointAt(FbxVector4(x, y, z), v);
        // The normal is (-dy/dx, 1, -dy/dz) of the height formula above: 0.1 * 12 gives the factor
        // 1.2 and 0.1 * 9 gives 0.9. If the wave changes, these must change with it. The length is
        // at least 1, so the division is sound.
        const float nx = -1.2f * std::cos(12.0f * x) * std::cos(9.0f * z),
                    nz = 0.9f * std::sin(12.0f * x) * std::sin(9.0f * z);
        const float len = std::sqrt(nx * nx + 1.0f + nz * nz);
        normals->GetDirectArray().Add(FbxVector4(nx / len, 1.0f / len, nz / len, 0.0));
        uv[0]->GetDirectArray().Add(FbxVector2(x, 1.0f - z));
        uv[1]->GetDirectArray().Add(FbxVector2(0.5f * x + 0.25f, 1.0f - 0.5f * z));
    }
    FbxSkin* skin = FbxSkin::Create(scene, "");
    std::vector<FbxCluster*> clusters;
    for (int b = 0; b < kBones; ++b) {
        FbxCluster* c = FbxCluster::Create(scene, "");
        c->SetLink(bones[b]);
        c->SetLinkMode(FbxCluster::eTotalOne);
        c->SetTransformMatrix(FbxAMatrix());
        // The link matrix is the bone's global transform, so the hierarchy and the local
        // transforms have to be complete before this loop.
        c->SetTransformLinkMatrix(bones[b]->EvaluateGlobalTransform());
        skin->AddCluster(c);
        clusters.push_back(c);
    }
    for (int v = 0; v < kVertices; ++v) {
        // 250000 / 6250 = 40 blocks, one for each bone. A vertex is weighted to four successive
        // bones, wrapping at the end: v = 249999 gives b = 39 and clusters 39, 0, 1 and 2. The
        // weights add up to 1, in keeping with eTotalOne.
        const int b = (v / 6250) % kBones;
        const float w[4] = {0.55f, 0.25f, 0.15f, 0.05f};
        for (int i = 0; i < 4; ++i) clusters[(b + i) % kBones]->AddControlPointIndex(v, w[i]);
    }
    mesh->AddDeformer(skin);
    // 2 * 499 * 499 = 498002 triangles; the count must follow the loops below.
    mesh->ReservePolygons(2 * (kGrid - 1) * (kGrid - 1), 3);
    for (int r = 0; r + 1 < kGrid; ++r) {
        for (int c = 0; c + 1 < kGrid; ++c) {
            // a and b are neighbours in one row, d and e the points below them. The corners are
            // added in the order 0, 2, 1, which reverses the winding in the table: the first cell,
            // with a = 0, b = 1, d = 500, e = 501, yields 0, 1, 500 and 1, 501, 500.
            const int a = r * kGrid + c, b = a + 1, d = a + kGrid, e = d + 1;
            const int tris[2][3] = {{a, d, b}, {b, d, e}};
            for (const auto& t : tris) {
                mesh->BeginPolygon();
                mesh->AddPolygon(t[0]);
                mesh->AddPolygon(t[2]);
                mesh->AddPolygon(t[1]);
                mesh->EndPolygon();
            }
        }
    }
    FbxGeometryElementMaterial* material = mesh->CreateElementMaterial();
    // Index 0 stands for the first material of the node carrying the mesh, which is the phong
    // added below.
    material->GetIndexArray().Add(0);
    FbxNode* node = FbxNode::Create(scene, "Mesh_0");
    node->SetNodeAttribute(mesh);
    root->AddChild(node);
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, "Mesh_0");
    phong->Diffuse.Set(FbxDouble3(1.0, 1.0, 0.0));
    node->AddMaterial(phong);
    FbxPose* pose = FbxPose::Create(scene, "Bench");
    pose->SetIsBindPose(true);
    // The pose uses the same global transforms as the clusters' link matrices. Moving a bone
    // between the two steps would make skin and bind pose disagree.
    pose->Add(root, FbxMatrix(root->EvaluateGlobalTransform()));
    for (FbxNode* bone : bones) pose->Add(bone, FbxMatrix(bone->EvaluateGlobalTransform()));
    scene->AddPose(pose);
    return {manager, scene};
}

}  // namespace

int main(int argc, char** argv) {
    const auto buildStart = std::chrono::steady_clock::now();
    Built built = BuildScene();
    std::printf("build scene (%d vertices, %d bones): %.3f s, peak memory %.0f MB\n", kVertices, kBones,
                Seconds(buildStart), PeakMegabytes());
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    struct Run {
        int level;
        int threads;
    };
    // Single-threaded runs first, so that the peak after them shows the one-thread writer.
    const Run runs[] = {{1, 1}, {6, 1}, {0, 1}, {1, 4}, {1, 0}, {3, 0}, {6, 0}};
    for (const Run& run : runs) {
        FbxWriteOptions options;
        // A fixed time keeps the clock out of the written data, so repeated runs write the same
        // scene description.
        options.creationTime = FbxDateTime{2026, 12, 18, 12, 0, 0, 0};
        options.compressionLevel = run.level;
        options.threads = run.threads;
        std::string error;
        std::size_t size = 0;
        double best = 1e9;
        for (int rep = 0; rep < 3; ++rep) {
            // The callback only adds, so without this reset the reported size would be the sum of
            // the three repetitions.
            size = 0;
            const auto start = std::chrono::steady_clock::now();
            // The bytes are counted, not kept, as the exporter streams them to its file.
            const bool ok = WriteFbxScene(
                *built.scene, nullptr, options,
                [&size](const unsigned char*, std::size_t n) {
                    size += n;
                    return true;
                },
                error);
            if (!ok) {
                std::printf("write failed: %s\n", error.c_str());
                return 1;
            }
            best = std::min(best, Seconds(start));
        }
        // Thread count 0 is shown with the number worked out here, at most 8. The temporary string
        // lives until printf returns, so its c_str() stays valid for the call.
        std::printf("write level %d, threads %d%s: %.3f s, %.1f MB file, peak memory so far %.0f MB\n", run.level,
                    run.threads, run.threads == 0 ? (" (= " + std::to_string(std::min(8, cores)) + ")").c_str() : "",
                    best, size / 1e6, PeakMegabytes());
    }
    if (argc > 1) {
        FbxExporter* exporter = FbxExporter::Create(built.manager, "");
        if (exporter->Initialize(argv[1]) && exporter->Export(built.scene))
            std::printf("written with the default options to %s\n", argv[1]);
        else
            std::printf("export failed: %s\n", exporter->GetStatus().GetErrorString());
        exporter->Destroy();
    }
    built.manager->Destroy();
    return 0;
}

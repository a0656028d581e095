/*
 * Turns the bytes of a glTF 2.x file into a GltfModel and poses that model from its clips. Loading
 * parses the bytes with tinygltf, then Reader copies the result while checking the indices and
 * sizes that later steps rely on; a violation throws ModelError. ModelAnimator works in two
 * stages: sampling or cross-fading writes a local pose per node, and the first matrix request
 * after that combines the pose into global matrices. The flag _globalsValid links the stages:
 * Reset clears it, and UpdateGlobals sets it.
 */
#include "engine/data/GltfModel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/Log.h"

// tinygltf is compiled here from its header (as the stb libraries are in
// engine/ui), so every platform's build gets the same code. Its images are
// decoded by the stb_image compiled there; it writes nothing.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace engine {
namespace {

// A model is one self-contained file: references to other files (buffers or
// images by path) are refused rather than read from wherever they point.
// Every path "exists" so that tinygltf asks to read it, and the read is refused.
bool AnyPath(const std::string&, void*) { return true; }
// Leaves the path unexpanded, so RefuseRead reports it as it was asked for.
std::string SameFilePath(const std::string& path, void*) { return path; }
// False tells tinygltf that nothing was read, and the text in err can end up in LoadFromMemory's
// message. An image left without pixels is refused again in ReadImages.
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "refers to an outside file \"" + path + "\" (models must embed all their data)\n";
  return false;
}
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not supported\n";
  return false;
}

// Makes a one-line message from tinygltf's line-by-line text: "a\nb\n" becomes "a;b".
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  for (char& c : s)
    if (c == '\n') c = ';';
  return s;
}

// Reads one accessor's elements as floats, checking every offset against the
// buffer it points into.
class Accessor {
 public:
  // The layout is checked here once, so Get and GetIndex do no range checks of their own: their
  // element must be below count() and their component below components().
  Accessor(const tinygltf::Model& m, int index, const std::string& where) : _where(where) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
      Fail("accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& a = m.accessors[index];
    if (a.sparse.isSparse) Fail("sparse accessors are not supported");
    _count = a.count;
    _type = a.componentType;
    _normalized = a.normalized;
    _components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (_components <= 0 || size <= 0) Fail("accessor " + std::to_string(index) + " has an unknown element type");
    // Components are taken as tightly packed: three floats make an element of 12 bytes.
    _elementSize = static_cast<size_t>(_components) * static_cast<size_t>(size);
    // _data stays null in this case, which is how Get and GetIndex know to return 0.
    if (a.bufferView < 0) return;  // all zeros, as glTF defines it
    if (a.bufferView >= static_cast<int>(m.bufferViews.size()))
      Fail("accessor " + std::to_string(index) + " points at a missing buffer view");
    const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size()))
      Fail("buffer view " + std::to_string(a.bufferView) + " points at a missing buffer");
    const std::vector<unsigned char>& data = m.buffers[v.buffer].data;
    // The second test subtracts instead of adding, and is reached once byteOffset is known to lie
    // inside the data, so neither side can wrap around.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
      Fail("buffer view " + std::to_string(a.bufferView) + " runs past the end of its buffer");
    // A stride of 0 means the elements follow one another without gaps.
    _stride = v.byteStride ? v.byteStride : _elementSize;
    if (_stride < _elementSize) Fail("buffer view " + std::to_string(a.bufferView) + " has a stride shorter than its elements");
    // With a view of 48 bytes, an offset of 12, and elements and stride of 12, (48 - 12 - 12) / 12
    // = 2, so count - 1 may be at most 2 and three elements fit. The last element needs its own
    // size, not a full stride. A count of 0 is left out because count - 1 would wrap.
    if (_count > 0) {
      // Checked in steps so that no sum can wrap around.
      bool fits = a.byteOffset <= v.byteLength && _elementSize <= v.byteLength - a.byteOffset &&
                  _count - 1 <= (v.byteLength - a.byteOffset - _elementSize) / _stride;
      if (!fits) Fail("accessor " + std::to_string(index) + " runs past the end of its buffer view");
    }
    // Points into the tinygltf model's buffer, so an Accessor must not outlive that model.
    _data = data.data() + v.byteOffset + a.byteOffset;
  }

  size_t count() const { return _count; }
  int components() const { return _components; }
  int componentType() const { return _type; }

  // Call this before reading fixed component numbers, because Get and GetIndex do not check the
  // component they are given.
  void Expect(std::initializer_list<int> components, const char* what) const {
    if (std::find(components.begin(), components.end(), _components) == components.end())
      Fail(std::string(what) + " has " + std::to_string(_components) + " components per element");
  }

  // Integer types marked as normalized are scaled to 0..1 or -1..1; others are converted as they
  // are. The address is element * stride plus the component's offset: with three floats per
  // element and a stride of 32, component 1 of element 2 lies at byte 64 + 4 = 68.
  float Get(size_t element, int component) const {
    if (!_data) return 0;
    const unsigned char* p = _data + element * _stride + static_cast<size_t>(component) *
                                                             (_elementSize / static_cast<size_t>(_components));
    switch (_type) {
      // Copied with memcpy because the address need not be aligned for a float; the 16-bit and
      // 32-bit cases do the same.
      case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, p, 4); return f; }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return _normalized ? *p / 255.0f : *p;
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        auto v = static_cast<int8_t>(*p);
        // The signed range has one more negative step: -128 / 127 is about -1.008, so it is cut to
        // -1. The 16-bit case does the same for -32768.
        return _normalized ? std::max(v / 127.0f, -1.0f) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v; std::memcpy(&v, p, 2);
        return _normalized ? v / 65535.0f : v;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t v; std::memcpy(&v, p, 2);
        return _normalized ? std::max(v / 32767.0f, -1.0f) : v;
      }
      // A float holds whole numbers exactly up to 16777216; larger ones may be rounded, which is
      // why indices go through GetIndex.
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t v; std::memcpy(&v, p, 4); return static_cast<float>(v); }
      default: return 0;
    }
  }

  // Reads whole numbers without passing through a float and ignores the normalized flag. An
  // accessor without data gives 0 before its type is looked at.
  uint32_t GetIndex(size_t element, int component) const {
    if (!_data) return 0;
    const unsigned char* p = _data + element * _stride + static_cast<size_t>(component) *
                                                             (_elementSize / static_cast<size_t>(_components));
    switch (_type) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t v; std::memcpy(&v, p, 2); return v; }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t v; std::memcpy(&v, p, 4); return v; }
      default: Fail("indices must be unsigned integers");
    }
  }

  // Also called by Reader, so that its own complaints about an accessor carry the same location
  // prefix.
  [[noreturn]] void Fail(const std::string& what) const { throw ModelError(_where + ": " + what); }

 private:
  std::string _where;
  const unsigned char* _data = nullptr;
  size_t _count = 0, _stride = 0, _elementSize = 0;
  int _components = 0, _type = 0;
  bool _normalized = false;
};

// Picks one of four formulas by the trace or the largest diagonal entry, which keeps the divisor s
// well away from zero. The identity has trace 3, so s = 4 and w = 1; a half turn about x has the
// diagonal 1, -1, -1, so the second case gives s = 4 and x = 1.
Quat QuatFromBasis(const Mat4& m, Vec3 scale) {
  // Rotation part of a TRS matrix with its scale divided out.
  float r[3][3];
  for (int c = 0; c < 3; ++c) {
    float s = c == 0 ? scale.x : c == 1 ? scale.y : scale.z;
    // An axis scaled to almost nothing has no direction left, so its column becomes zero instead
    // of being divided by zero.
    for (int row = 0; row < 3; ++row) r[row][c] = s > 1e-12f ? m(row, c) / s : 0;
  }
  float trace = r[0][0] + r[1][1] + r[2][2];
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1) * 2;
    q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, 0.25f * s};
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    float s = std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]) * 2;
    q = {0.25f * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
  } else if (r[1][1] > r[2][2]) {
    float s = std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]) * 2;
    q = {(r[0][1] + r[1][0]) / s, 0.25f * s, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
  } else {
    float s = std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]) * 2;
    q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25f * s, (r[1][0] - r[0][1]) / s};
  }
  return q.Normalized();
}

// A node gives its transform either as one matrix or as separate parts. A full matrix is split up
// and the parts are then ignored; parts that are absent keep the defaults of NodeTransform.
NodeTransform NodeRest(const tinygltf::Node& n, const std::string& where) {
  NodeTransform t;
  if (n.matrix.size() == 16) {
    Mat4 m;
    // The numbers are copied in the file's column-by-column order, so this depends on Mat4 storing
    // its elements the same way. ReadSkins relies on it too.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[i]);
    t.translation = {m(0, 3), m(1, 3), m(2, 3)};
    // The length of each of the first three columns is the scale along that axis.
    t.scale = {Vec3{m(0, 0), m(1, 0), m(2, 0)}.Length(), Vec3{m(0, 1), m(1, 1), m(2, 1)}.Length(),
               Vec3{m(0, 2), m(1, 2), m(2, 2)}.Length()};
    t.rotation = QuatFromBasis(m, t.scale);
    return t;
  }
  if (!n.matrix.empty()) throw ModelError(where + ": a matrix needs 16 numbers");
  if (n.translation.size() == 3)
    t.translation = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                     static_cast<float>(n.translation[2])};
  if (n.rotation.size() == 4)
    t.rotation = Quat{static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                      static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])}
                     .Normalized();
  if (n.scale.size() == 3)
    t.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
  return t;
}

// Keeps a reference to the tinygltf model, which must live until Read returns; the GltfModel it
// builds holds its own copies.
class Reader {
 public:
  Reader(const tinygltf::Model& m, std::string file) : _m(m), _file(std::move(file)) {}

  // The order matters. Skins and clips are checked against out.nodes, primitives against
  // out.materials, and CheckSkinnedMeshes needs nodes, skins and meshes in place. The readers
  // append one result per source entry or throw, so indices from the file stay valid in the
  // output.
  GltfModel Read() {
    GltfModel out;
    out.file = _file;
    ReadImages(out);
    ReadMaterials(out);
    ReadNodes(out);
    ReadSkins(out);
    ReadMeshes(out);
    CheckSkinnedMeshes(out);
    ReadClips(out);
    return out;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw ModelError(_file + ": " + what); }

  // Gives names such as: mesh 3 ("Door"). The index is included because glTF names may be empty or
  // repeated.
  static std::string Named(const char* kind, size_t i, const std::string& name) {
    std::string s = std::string(kind) + " " + std::to_string(i);
    if (!name.empty()) s += " (\"" + name + "\")";
    return s;
  }

  // Converts each image to four 8-bit channels, whatever its channel count or sample size.
  void ReadImages(GltfModel& out) {
    for (size_t i = 0; i < _m.images.size(); ++i) {
      const tinygltf::Image& im = _m.images[i];
      std::string what = Named("image", i, im.name);
      if (im.image.empty() || im.width <= 0 || im.height <= 0) Fail(what + " could not be decoded");
      ModelImage img;
      img.name = im.name;
      img.width = im.width;
      img.height = im.height;
      size_t pixels = static_cast<size_t>(im.width) * static_cast<size_t>(im.height);
      int comp = im.component, bytes = im.bits / 8;
      // The byte count is tested last, once comp and bytes are known to be small positive numbers;
      // without it the pixel loop could read past the end of the image.
      if (comp < 1 || comp > 4 || (bytes != 1 && bytes != 2) || im.image.size() < pixels * comp * bytes)
        Fail(what + " has an unexpected pixel layout");
      img.rgba.resize(pixels * 4);
      double green = 0;
      for (size_t p = 0; p < pixels; ++p) {
        // Starts as opaque black, so an RGB image ends up with alpha 255.
        uint8_t c[4] = {0, 0, 0, 255};
        for (int k = 0; k < comp; ++k) {
          size_t at = (p * comp + k) * bytes;
          // Keeps the high byte of a 16-bit sample: 0xABCD becomes 0xAB.
          c[k] = bytes == 1 ? im.image[at] : im.image[at + 1];  // 16-bit samples are little-endian
        }
        if (comp == 1 || comp == 2) {  // grey (and alpha)
          // With two channels, c[1] holds the alpha, so it has to be saved before the grey value
          // overwrites it. Grey 90 with alpha 40 becomes 90, 90, 90, 40.
          uint8_t a = comp == 2 ? c[1] : 255;
          c[1] = c[2] = c[0];
          c[3] = a;
        }
        std::memcpy(&img.rgba[p * 4], c, 4);
        green += c[1];
      }
      // The average on a scale of 0 to 1: an image whose green is 51 throughout gives 0.2. Width
      // and height were checked above, so the divisor is not zero.
      img.meanGreen = static_cast<float>(green / (255.0 * static_cast<double>(pixels)));
      out.images.push_back(std::move(img));
    }
  }

  // Materials name a texture, and the texture names an image; this follows both steps and returns
  // the image index. A negative texture index means the material has none and gives -1.
  int TextureImage(int texture, const std::string& where) const {
    if (texture < 0) return -1;
    if (texture >= static_cast<int>(_m.textures.size())) Fail(where + " uses a missing texture");
    int source = _m.textures[texture].source;
    if (source < 0 || source >= static_cast<int>(_m.images.size())) Fail(where + " uses a texture without an image");
    return source;
  }

  void ReadMaterials(GltfModel& out) {
    for (size_t i = 0; i < _m.materials.size(); ++i) {
      const tinygltf::Material& src = _m.materials[i];
      std::string what = Named("material", i, src.name);
      ModelMaterial mat;
      mat.name = src.name;
      const auto& pbr = src.pbrMetallicRoughness;
      if (pbr.baseColorFactor.size() == 4)
        mat.baseColor = {static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                         static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
      mat.metallic = static_cast<float>(pbr.metallicFactor);
      mat.roughness = static_cast<float>(pbr.roughnessFactor);
      mat.baseColorImage = TextureImage(pbr.baseColorTexture.index, what);
      mat.metallicRoughnessImage = TextureImage(pbr.metallicRoughnessTexture.index, what);
      mat.normalImage = TextureImage(src.normalTexture.index, what);
      mat.normalScale = static_cast<float>(src.normalTexture.scale);
      mat.emissiveImage = TextureImage(src.emissiveTexture.index, what);
      // Strength multiplies the factor, so the stored colour can exceed 1: (1, 0.5, 0) with
      // strength 4 is stored as (4, 2, 0).
      float strength = 1;
      auto ext = src.extensions.find("KHR_materials_emissive_strength");
      if (ext != src.extensions.end() && ext->second.Has("emissiveStrength"))
        strength = static_cast<float>(ext->second.Get("emissiveStrength").GetNumberAsDouble());
      if (src.emissiveFactor.size() == 3)
        mat.emissive = Vec3{static_cast<float>(src.emissiveFactor[0]), static_cast<float>(src.emissiveFactor[1]),
                            static_cast<float>(src.emissiveFactor[2])} *
                       strength;
      // "OPAQUE" and an empty mode both leave the alphaMode that ModelMaterial starts with.
      if (src.alphaMode == "MASK") mat.alphaMode = AlphaMode::Mask;
      else if (src.alphaMode == "BLEND") mat.alphaMode = AlphaMode::Blend;
      else if (!src.alphaMode.empty() && src.alphaMode != "OPAQUE") Fail(what + " has an unknown alpha mode \"" + src.alphaMode + "\"");
      mat.alphaCutoff = static_cast<float>(src.alphaCutoff);
      mat.doubleSided = src.doubleSided;
      out.materials.push_back(std::move(mat));
    }
  }

  // Fills in the nodes, their links in both directions, the order that UpdateGlobals walks, and
  // the roots of the scene.
  void ReadNodes(GltfModel& out) {
    int count = static_cast<int>(_m.nodes.size());
    // Sized before the loop because a child may have a higher index than its parent, and its
    // parent field is written from the parent's turn.
    out.nodes.resize(_m.nodes.size());
    for (int i = 0; i < count; ++i) {
      const tinygltf::Node& n = _m.nodes[i];
      std::string what = Named("node", static_cast<size_t>(i), n.name);
      ModelNode& node = out.nodes[i];
      node.name = n.name;
      node.rest = NodeRest(n, _file + ": " + what);
      // Compared with the source counts because out.meshes and out.skins are still empty here.
      // Negative values pass and mean that the node has none.
      if (n.mesh >= static_cast<int>(_m.meshes.size())) Fail(what + " uses a missing mesh");
      if (n.skin >= static_cast<int>(_m.skins.size())) Fail(what + " uses a missing skin");
      node.mesh = n.mesh;
      node.skin = n.skin;
      for (int c : n.children) {
        if (c < 0 || c >= count) Fail(what + " has a missing child " + std::to_string(c));
        // This also catches a child listed twice by the same node. With at most one parent per
        // node, a node that the walk below cannot reach must belong to a loop or hang below one.
        if (c == i || out.nodes[c].parent >= 0) Fail(what + ": node " + std::to_string(c) + " has more than one parent");
        out.nodes[c].parent = i;
        node.children.push_back(c);
      }
    }
    // Parents before children; a loop in the hierarchy leaves nodes unreached.
    for (int i = 0; i < count; ++i)
      if (out.nodes[i].parent < 0) out.order.push_back(i);
    // Goes level by level over a list that grows during the walk, so it uses an index; iterators
    // could be invalidated by push_back. If node 0 has children 2 and 3, and node 2 has child 1,
    // the order is 0, 2, 3, 1.
    for (size_t k = 0; k < out.order.size(); ++k)
      for (int c : out.nodes[out.order[k]].children) out.order.push_back(c);
    if (static_cast<int>(out.order.size()) != count) Fail("the node hierarchy has a loop");
    // Without a default scene the first one is used, and without any scene the parentless nodes
    // become the roots. This affects roots only: order still covers all nodes.
    int scene = _m.defaultScene >= 0 ? _m.defaultScene : 0;
    if (scene < static_cast<int>(_m.scenes.size())) {
      for (int r : _m.scenes[scene].nodes) {
        if (r < 0 || r >= count) Fail("the scene lists a missing node " + std::to_string(r));
        out.roots.push_back(r);
      }
    } else {
      for (int i = 0; i < count; ++i)
        if (out.nodes[i].parent < 0) out.roots.push_back(i);
    }
  }

  void ReadSkins(GltfModel& out) {
    for (size_t i = 0; i < _m.skins.size(); ++i) {
      const tinygltf::Skin& s = _m.skins[i];
      std::string what = Named("skin", i, s.name);
      ModelSkin skin;
      skin.name = s.name;
      if (s.joints.empty()) Fail(what + " has no joints");
      for (int j : s.joints) {
        if (j < 0 || j >= static_cast<int>(out.nodes.size())) Fail(what + " lists a missing joint node " + std::to_string(j));
        skin.joints.push_back(j);
      }
      // A skin without inverse bind matrices keeps these identities, as glTF defines it.
      skin.inverseBind.assign(skin.joints.size(), Mat4::Identity());
      if (s.inverseBindMatrices >= 0) {
        Accessor a(_m, s.inverseBindMatrices, _file + ": " + what + " inverse bind matrices");
        a.Expect({16}, "inverse bind matrices");
        // Extra matrices are tolerated and ignored; too few would make the loop below read past
        // the accessor.
        if (a.count() < skin.joints.size()) a.Fail("fewer matrices than joints");
        for (size_t j = 0; j < skin.joints.size(); ++j)
          for (int k = 0; k < 16; ++k) skin.inverseBind[j].m[k] = a.Get(j, k);
      }
      out.skins.push_back(std::move(skin));
    }
  }

  void ReadMeshes(GltfModel& out) {
    for (size_t i = 0; i < _m.meshes.size(); ++i) {
      const tinygltf::Mesh& src = _m.meshes[i];
      ModelMesh mesh;
      mesh.name = src.name;
      for (size_t p = 0; p < src.primitives.size(); ++p) {
        std::string where = _file + ": " + Named("mesh", i, src.name) + " primitive " + std::to_string(p);
        mesh.primitives.push_back(ReadPrimitive(src.primitives[p], where, out));
      }
      out.meshes.push_back(std::move(mesh));
    }
  }

  // In the result, positions and any optional vertex arrays that are present have the same length,
  // and absent ones stay empty. The indices are valid and form whole triangles.
  ModelPrimitive ReadPrimitive(const tinygltf::Primitive& src, const std::string& where, const GltfModel& out) {
    auto fail = [&](const std::string& what) -> void { throw ModelError(where + ": " + what); };
    // A mode of -1 is one that was left unset, and it is treated as triangles.
    if (src.mode != TINYGLTF_MODE_TRIANGLES && src.mode != -1) fail("only triangle lists are supported");
    ModelPrimitive prim;
    if (src.material >= static_cast<int>(out.materials.size())) fail("uses a missing material");
    // May be negative, which means the primitive has no material.
    prim.material = src.material;
    auto attr = [&](const char* name) {
      auto it = src.attributes.find(name);
      return it == src.attributes.end() ? -1 : it->second;
    };
    int pos = attr("POSITION");
    if (pos < 0) fail("has no POSITION");
    Accessor positions(_m, pos, where + " POSITION");
    positions.Expect({3}, "POSITION");
    size_t n = positions.count();
    prim.positions.resize(n);
    for (size_t v = 0; v < n; ++v) prim.positions[v] = {positions.Get(v, 0), positions.Get(v, 1), positions.Get(v, 2)};
    // The loops below run to the number of positions, so a shorter attribute would be read past
    // its checked range.
    auto sameCount = [&](const Accessor& a, const char* name) {
      if (a.count() != n) fail(std::string(name) + " has " + std::to_string(a.count()) + " elements for " +
                               std::to_string(n) + " vertices");
    };
    if (int k = attr("NORMAL"); k >= 0) {
      Accessor a(_m, k, where + " NORMAL");
      a.Expect({3}, "NORMAL");
      sameCount(a, "NORMAL");
      prim.normals.resize(n);
      for (size_t v = 0; v < n; ++v) prim.normals[v] = {a.Get(v, 0), a.Get(v, 1), a.Get(v, 2)};
    }
    if (int k = attr("TEXCOORD_0"); k >= 0) {
      Accessor a(_m, k, where + " TEXCOORD_0");
      a.Expect({2}, "TEXCOORD_0");
      sameCount(a, "TEXCOORD_0");
      prim.uvs.resize(n);
      for (size_t v = 0; v < n; ++v) prim.uvs[v] = {a.Get(v, 0), a.Get(v, 1)};
    }
    int jk = attr("JOINTS_0"), wk = attr("WEIGHTS_0");
    if ((jk >= 0) != (wk >= 0)) fail("needs both JOINTS_0 and WEIGHTS_0, or neither");
    if (jk >= 0) {
      Accessor j(_m, jk, where + " JOINTS_0"), w(_m, wk, where + " WEIGHTS_0");
      j.Expect({4}, "JOINTS_0");
      w.Expect({4}, "WEIGHTS_0");
      sameCount(j, "JOINTS_0");
      sameCount(w, "WEIGHTS_0");
      prim.joints.resize(n);
      prim.weights.resize(n);
      for (size_t v = 0; v < n; ++v) {
        for (int c = 0; c < 4; ++c) {
          uint32_t idx = j.GetIndex(v, c);
          // Tested before narrowing to 16 bits, where 65536 would turn into joint 0. Whether the
          // joint exists in the skin is checked in CheckSkinnedMeshes, since the skin is chosen by
          // the node.
          if (idx > 0xFFFF) fail("a joint index is out of range");
          prim.joints[v][c] = static_cast<uint16_t>(idx);
        }
        Vec4 wt{w.Get(v, 0), w.Get(v, 1), w.Get(v, 2), w.Get(v, 3)};
        float sum = wt.x + wt.y + wt.z + wt.w;
        // Written as a negated comparison so that a NaN sum is refused too. The sum is the divisor
        // in the next step.
        if (!(sum > 1e-6f) || !std::isfinite(sum)) fail("vertex " + std::to_string(v) + " has no joint weight");
        // Scales the weights to add up to 1: 2, 1, 1, 0 becomes 0.5, 0.25, 0.25, 0.
        prim.weights[v] = wt * (1.0f / sum);
      }
    }
    if (src.indices >= 0) {
      Accessor a(_m, src.indices, where + " indices");
      a.Expect({1}, "indices");
      prim.indices.resize(a.count());
      for (size_t k = 0; k < a.count(); ++k) {
        prim.indices[k] = a.GetIndex(k, 0);
        if (prim.indices[k] >= n) fail("index " + std::to_string(prim.indices[k]) + " is past the last vertex");
      }
    } else {
      // Without an index list the vertices are used in order, so the result has indices in either
      // case.
      prim.indices.resize(n);
      for (size_t k = 0; k < n; ++k) prim.indices[k] = static_cast<uint32_t>(k);
    }
    // Applies to given and generated indices alike; an empty list passes.
    if (prim.indices.size() % 3 != 0) fail("the index count is not a whole number of triangles");
    return prim;
  }

  // Runs after the meshes are read because several nodes may share a mesh with different skins, so
  // joint numbers can only be judged per node. All four joints of a vertex are checked, even those
  // with zero weight.
  void CheckSkinnedMeshes(const GltfModel& out) {
    for (size_t i = 0; i < out.nodes.size(); ++i) {
      const ModelNode& node = out.nodes[i];
      if (node.mesh < 0) continue;
      for (const ModelPrimitive& p : out.meshes[node.mesh].primitives) {
        if (p.joints.empty()) continue;
        if (node.skin < 0) Fail(Named("node", i, node.name) + " has a skinned mesh but no skin");
        size_t joints = out.skins[node.skin].joints.size();
        for (const auto& j : p.joints)
          for (uint16_t k : j)
            if (k >= joints) Fail(Named("node", i, node.name) + ": a vertex uses joint " + std::to_string(k) +
                                  " of a skin with " + std::to_string(joints));
      }
    }
  }

  void ReadClips(GltfModel& out) {
    for (size_t i = 0; i < _m.animations.size(); ++i) {
      const tinygltf::Animation& src = _m.animations[i];
      std::string what = Named("animation", i, src.name);
      ModelClip clip;
      // Unnamed clips get a name from their index, such as "clip 0", which FindClip can then look
      // up.
      clip.name = src.name.empty() ? "clip " + std::to_string(i) : src.name;
      for (size_t c = 0; c < src.channels.size(); ++c) {
        const tinygltf::AnimationChannel& ch = src.channels[c];
        std::string where = _file + ": " + what + " channel " + std::to_string(c);
        if (ch.target_node < 0) continue;  // targets an extension's object: nothing of ours
        if (ch.target_node >= static_cast<int>(out.nodes.size())) throw ModelError(where + " targets a missing node");
        ModelChannel mc;
        mc.node = ch.target_node;
        int width;
        if (ch.target_path == "translation") { mc.path = ChannelPath::Translation; width = 3; }
        else if (ch.target_path == "rotation") { mc.path = ChannelPath::Rotation; width = 4; }
        else if (ch.target_path == "scale") { mc.path = ChannelPath::Scale; width = 3; }
        else continue;  // morph weights: the game's models have none
        if (ch.sampler < 0 || ch.sampler >= static_cast<int>(src.samplers.size()))
          throw ModelError(where + " uses a missing sampler");
        const tinygltf::AnimationSampler& s = src.samplers[ch.sampler];
        if (s.interpolation == "STEP") mc.interpolation = Interpolation::Step;
        else if (s.interpolation == "CUBICSPLINE") mc.interpolation = Interpolation::CubicSpline;
        else if (s.interpolation == "LINEAR" || s.interpolation.empty()) mc.interpolation = Interpolation::Linear;
        else throw ModelError(where + " has an unknown interpolation \"" + s.interpolation + "\"");
        Accessor in(_m, s.input, where + " key times");
        in.Expect({1}, "key times");
        Accessor values(_m, s.output, where + " key values");
        // The width follows from the target path: four numbers for a rotation, three for a
        // translation or scale.
        values.Expect({width}, "key values");
        size_t keys = in.count();
        if (keys == 0) throw ModelError(where + " has no keys");
        // A cubic spline stores an incoming tangent, the value and an outgoing tangent for each
        // key, so 10 keys need 30 entries.
        size_t perKey = mc.interpolation == Interpolation::CubicSpline ? 3 : 1;
        if (values.count() != keys * perKey)
          throw ModelError(where + " has " + std::to_string(values.count()) + " values for " + std::to_string(keys) + " keys");
        mc.times.resize(keys);
        for (size_t k = 0; k < keys; ++k) {
          mc.times[k] = in.Get(k, 0);
          // Equal neighbouring times are allowed. SampleChannel needs the order for its binary
          // search, and a NaN would break that order.
          if (!std::isfinite(mc.times[k]) || mc.times[k] < 0 || (k > 0 && mc.times[k] < mc.times[k - 1]))
            throw ModelError(where + " has key times that are not ascending");
        }
        mc.values.resize(values.count());
        // Values share one four-number form; w is 0 where the path has three.
        for (size_t k = 0; k < values.count(); ++k)
          mc.values[k] = {values.Get(k, 0), values.Get(k, 1), values.Get(k, 2), width == 4 ? values.Get(k, 3) : 0.0f};
        // The times ascend, so the last is the largest. The duration counts from zero, not from
        // the first key: keys from 1 to 3 seconds give a duration of 3.
        clip.duration = std::max(clip.duration, mc.times.back());
        clip.channels.push_back(std::move(mc));
      }
      out.clips.push_back(std::move(clip));
    }
  }

  const tinygltf::Model& _m;
  std::string _file;
};

Vec3 XYZ(Vec4 v) { return {v.x, v.y, v.z}; }
Quat AsQuat(Vec4 v) { return Quat{v.x, v.y, v.z, v.w}.Normalized(); }

// The channel's value at time t (clamped to its keys).
Vec4 SampleChannel(const ModelChannel& ch, float t) {
  const std::vector<float>& times = ch.times;
  bool cubic = ch.interpolation == Interpolation::CubicSpline;
  // For a cubic spline, skips the incoming tangent at k * 3 to reach the key's own value.
  auto value = [&](size_t k) { return cubic ? ch.values[k * 3 + 1] : ch.values[k]; };
  size_t n = times.size();
  // Finds the first key later than t. With times 0, 1, 2 and t = 1 that is key 2, so i0 = 1 and u
  // = 0. Where two keys share a time, the later one wins from that moment on.
  size_t i1 = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  if (i1 == 0) return value(0);
  if (i1 >= n) return value(n - 1);
  size_t i0 = i1 - 1;
  float dt = times[i1] - times[i0];
  float u = dt > 0 ? (t - times[i0]) / dt : 0;
  switch (ch.interpolation) {
    case Interpolation::Step:
      return value(i0);
    case Interpolation::Linear:
      // Rotations follow the arc between the keys; other paths are blended number by number.
      if (ch.path == ChannelPath::Rotation) {
        Quat q = Quat::Slerp(AsQuat(value(i0)), AsQuat(value(i1)), u);
        return {q.x, q.y, q.z, q.w};
      }
      return value(i0) + (value(i1) - value(i0)) * u;
    case Interpolation::CubicSpline: {
      // Hermite interpolation between the two values, using the outgoing tangent of the earlier
      // key and the incoming tangent of the later one. The tangents are per second, so they are
      // multiplied by dt. Halfway, at u = 0.5, the weights are 0.5 for both values, 0.125 for m0
      // and -0.125 for m1.
      float u2 = u * u, u3 = u2 * u;
      Vec4 p0 = ch.values[i0 * 3 + 1], m0 = ch.values[i0 * 3 + 2] * dt;
      Vec4 p1 = ch.values[i1 * 3 + 1], m1 = ch.values[i1 * 3] * dt;
      Vec4 v = p0 * (2 * u3 - 3 * u2 + 1) + m0 * (u3 - 2 * u2 + u) + p1 * (-2 * u3 + 3 * u2) + m1 * (u3 - u2);
      if (ch.path == ChannelPath::Rotation) {
        // Blending the four numbers separately does not keep unit length, so the result is
        // normalized again.
        Quat q = AsQuat(v);
        return {q.x, q.y, q.z, q.w};
      }
      return v;
    }
  }
  return value(i0);
}

}  // namespace

GltfModel GltfModel::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelError(path + ": cannot open the model file (" + std::strerror(errno) + ")");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ModelError(path + ": cannot read the model file");
  return LoadFromMemory(bytes, path);
}

// The name is used for messages and stored as the model's file; nothing is opened by it here.
GltfModel GltfModel::LoadFromMemory(const std::vector<uint8_t>& bytes, const std::string& name) {
  if (bytes.empty()) throw ModelError(name + ": the model file is empty");
  tinygltf::TinyGLTF loader;
  tinygltf::FsCallbacks fs{&AnyPath, &SameFilePath, &RefuseRead, &RefuseWrite, nullptr};
  // Must come before the load call, or tinygltf would use its own file functions.
  loader.SetFsCallbacks(fs);
  tinygltf::Model model;
  std::string err, warn;
  bool ok;
  // The format is decided by the first four bytes, not by a file extension. Anything else goes to
  // the JSON parser.
  bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  if (binary)
    ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "");
  else
    ok = loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<unsigned int>(bytes.size()), "");
  // Falls back to the warnings when the parser failed without giving an error text.
  if (!ok) throw ModelError(name + ": not a usable glTF model: " + Trim(err.empty() ? warn : err));
  // A prefix test: "2.0" passes, while "1.0" and "20" do not.
  if (model.asset.version.rfind("2.", 0) != 0)
    throw ModelError(name + ": glTF version \"" + model.asset.version + "\" is not 2.x");
  return Reader(model, name).Read();
}

// Logs a ModelError and returns nothing; other exceptions, such as running out of memory, still
// reach the caller.
std::optional<GltfModel> GltfModel::TryLoad(const std::string& path) {
  try {
    return Load(path);
  } catch (const ModelError& e) {
    Log::Error("Model", e.what());
    return std::nullopt;
  }
}

// Returns the first match, since names may repeat, or -1. FindMesh works the same way.
int GltfModel::FindNode(const std::string& name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

int GltfModel::FindMesh(const std::string& name) const {
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the model's own clips, so it lasts no longer than that list stays
// unchanged. No match gives null.
const ModelClip* GltfModel::FindClip(const std::string& name) const {
  for (const ModelClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

ModelAnimator::ModelAnimator(const GltfModel& model) : _model(model) {
  _pose.resize(model.nodes.size());
  _other.resize(model.nodes.size());
  _global.resize(model.nodes.size());
  // Room for the largest skin is reserved up front, so that JointMatrices does not have to
  // allocate while animating.
  size_t joints = 0;
  for (const ModelSkin& s : model.skins) joints = std::max(joints, s.joints.size());
  _joints.reserve(joints);
  Reset();
}

// Clips need not animate every node, so sampling starts here to give the others their rest
// transform instead of leftovers from the previous sample.
void ModelAnimator::Reset() {
  for (size_t i = 0; i < _pose.size(); ++i) _pose[i] = _model.nodes[i].rest;
  _globalsValid = false;
}

// Overwrites just the parts of the pose that the clip has channels for. It does not clear
// _globalsValid, so callers run Reset first.
void ModelAnimator::Evaluate(const ModelClip& clip, float time, bool loop, std::vector<NodeTransform>& pose) {
  float t = time;
  if (!std::isfinite(t)) t = 0;
  if (loop && clip.duration > 0) {
    // With a duration of 2, time 5 becomes 1, and time -0.5 becomes 1.5 after the correction
    // below. A time equal to the duration wraps to 0.
    t = std::fmod(t, clip.duration);
    if (t < 0) t += clip.duration;
  } else {
    // Looping clips of zero duration come here as well, because fmod by zero would give NaN.
    t = std::clamp(t, 0.0f, clip.duration);
  }
  for (const ModelChannel& ch : clip.channels) {
    if (ch.node < 0 || ch.node >= static_cast<int>(pose.size())) continue;
    Vec4 v = SampleChannel(ch, t);
    NodeTransform& n = pose[ch.node];
    switch (ch.path) {
      case ChannelPath::Translation: n.translation = XYZ(v); break;
      case ChannelPath::Rotation: n.rotation = AsQuat(v); break;
      case ChannelPath::Scale: n.scale = XYZ(v); break;
    }
  }
}

void ModelAnimator::Sample(const ModelClip& clip, float time, bool loop) {
  Reset();
  Evaluate(clip, time, loop, _pose);
}

void ModelAnimator::CrossFade(const ModelClip& from, float fromTime, const ModelClip& to, float toTime, float weight,
                              bool loop) {
  CrossFade(from, fromTime, loop, to, toTime, loop, weight);
}

void ModelAnimator::CrossFade(const ModelClip& from, float fromTime, bool fromLoop, const ModelClip& to, float toTime,
                              bool toLoop, float weight) {
  // Negated so that a NaN weight also falls back to the first clip. At either end one clip is
  // enough and the second evaluation is saved.
  if (!(weight > 0)) return Sample(from, fromTime, fromLoop);
  if (weight >= 1) return Sample(to, toTime, toLoop);
  Reset();
  Evaluate(from, fromTime, fromLoop, _pose);
  // The second pose also starts at rest, so a node that one clip leaves alone blends towards its
  // rest transform. If `from` puts it at x = 4, its rest is x = 0 and `to` does not move it, a
  // weight of 0.25 gives x = 3.
  for (size_t i = 0; i < _other.size(); ++i) _other[i] = _model.nodes[i].rest;
  Evaluate(to, toTime, toLoop, _other);
  for (size_t i = 0; i < _pose.size(); ++i) {
    NodeTransform& a = _pose[i];
    const NodeTransform& b = _other[i];
    a.translation = Lerp(a.translation, b.translation, weight);
    a.scale = Lerp(a.scale, b.scale, weight);
    a.rotation = Quat::Slerp(a.rotation, b.rotation, weight);
  }
}

void ModelAnimator::UpdateGlobals() {
  // The order puts parents first, so _global[parent] already belongs to the current pose when a
  // child uses it.
  for (int i : _model.order) {
    const NodeTransform& n = _pose[i];
    Mat4 local = Mat4::TRS(n.translation, n.rotation, n.scale);
    int parent = _model.nodes[i].parent;
    _global[i] = parent >= 0 ? _global[parent] * local : local;
  }
  _globalsValid = true;
}

// Computes the matrices on the first request after a pose change. The returned reference shows new
// values after a later update, and an index out of range throws from at().
const Mat4& ModelAnimator::NodeMatrix(int node) {
  if (!_globalsValid) UpdateGlobals();
  return _global.at(static_cast<size_t>(node));
}

// The result is shared between skins: the next call overwrites it, so use or copy it first.
const std::vector<Mat4>& ModelAnimator::JointMatrices(int skin) {
  if (!_globalsValid) UpdateGlobals();
  const ModelSkin& s = _model.skins.at(static_cast<size_t>(skin));
  _joints.resize(s.joints.size());
  // Read from right to left: the inverse bind matrix takes a vertex into the joint's own space,
  // and the joint's global matrix then places it in the posed model.
  for (size_t j = 0; j < s.joints.size(); ++j) _joints[j] = _global[s.joints[j]] * s.inverseBind[j];
  return _joints;
}

}  // namespace engine

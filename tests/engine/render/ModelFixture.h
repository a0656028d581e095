/*
 * Builds a complete binary glTF file in memory, so tests need no asset on disk. The vertex and
 * index arrays are packed into one buffer first, because the JSON that describes them quotes its
 * final size. Header, JSON chunk and binary chunk are then joined in that order, with both chunks
 * padded to four bytes.
 */
#pragma once
// A model file small enough to check by hand: one mesh "Tile", a 2 x 2 metre
// square lying at y = 0.5 (normals up), in a red double-sided material.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_models {

inline std::vector<uint8_t> TileGlb() {
  std::vector<uint8_t> bin;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bin.insert(bin.end(), b, b + n);
  };
  const float pos[] = {-1, 0.5f, -1, 1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1};
  const float nrm[] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  const float uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
  // Both triangles wind counter-clockwise seen from above, which agrees with the normals: for 0,
  // 2, 1 the edges (2,0,2) and (2,0,0) cross to (0,4,0).
  const uint16_t idx[] = {0, 2, 1, 0, 3, 2};
  // The order and sizes here must match the bufferViews below: 48 + 48 + 32 + 12 bytes, starting
  // at 0, 48, 96 and 128.
  put(pos, sizeof pos);
  put(nrm, sizeof nrm);
  put(uv, sizeof uv);
  put(idx, sizeof idx);
  while (bin.size() % 4) bin.push_back(0);
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"Tile","mesh":0}],
    "meshes":[{"name":"Tile","primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3,"material":0}]}],
    "materials":[{"name":"Red","doubleSided":true,"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]}}],
    "accessors":[
      {"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-1,0.5,-1],"max":[1,0.5,1]},
      {"bufferView":1,"componentType":5126,"count":4,"type":"VEC3"},
      {"bufferView":2,"componentType":5126,"count":4,"type":"VEC2"},
      {"bufferView":3,"componentType":5123,"count":6,"type":"SCALAR"}],
    "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":48},
      {"buffer":0,"byteOffset":96,"byteLength":32},{"buffer":0,"byteOffset":128,"byteLength":12}],
    "buffers":[{"byteLength":)" + std::to_string(bin.size()) + "}]}";
  while (json.size() % 4) json += ' ';
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  };
  u32(0x46546C67);  // "glTF"
  u32(2);
  // Whole file length: 12 bytes of header, then each chunk with its own 8 bytes of length and
  // type.
  u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  u32(static_cast<uint32_t>(json.size()));
  u32(0x4E4F534A);  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  u32(static_cast<uint32_t>(bin.size()));
  u32(0x004E4942);  // "BIN"
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

}  // namespace test_models

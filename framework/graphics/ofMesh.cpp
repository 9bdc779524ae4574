// The mesh module: ofMesh's vertices, colours, texture coordinates and
// indices, checked and handed to the renderer (ofRenderer.h) as one draw.
// Called by application code on the thread that owns the GL context.
#include "ofMesh.h"

#include "ofGraphics.h"
#include "ofImage.h"
#include "ofRenderer.h"
#include "ofUtils.h"

#include <GL/gl.h>

#include <cstdio>  // snprintf

// --- Constants ---
static const GLenum kModes[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,  GL_LINE_LOOP,
                                GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
// Indexed by ofPrimitiveMode, as kModes is, so both tables must keep the order of the enum in
// ofMesh.h; a new mode needs an entry at the same position in each. The words complete the "cannot
// draw ..." line in drawable.
static const char* const kModeNames[] = {"points", "lines", "a line strip", "a line loop",
                                         "triangles", "a triangle strip", "a triangle fan"};

// --- Helpers ---
// A colour component on the 0..255 scale as the fraction the renderer takes:
// held to 0..1, NaN to 0.
static float colorUnit(float f) {
    return f < 255 ? (f > 0 ? f / 255.0f : 0.0f) : 1.0f;
}

// --- Building ---
void ofMesh::setMode(ofPrimitiveMode mode) {
    primitiveMode = mode;
    // The error line names the mode, so a mesh that is still broken after this is reported again
    // under its new one.
    changed();
}

ofPrimitiveMode ofMesh::getMode() const {
    return primitiveMode;
}

void ofMesh::addVertex(const ofPoint& p) {
    addVertex(p.x, p.y, p.z);
}

void ofMesh::addVertex(float x, float y, float z) {
    // Appended flat, three floats a vertex, so vertex i starts at i * 3 and the array goes to the
    // renderer without repacking.
    vertices.insert(vertices.end(), {x, y, z});
    changed();
}

void ofMesh::addColor(const ofColor& c) {
    // Converted here, once, rather than at each draw: 255, 51, 0, 255 is stored as 1, 0.2, 0, 1.
    colors.insert(colors.end(), {colorUnit(c.red), colorUnit(c.green), colorUnit(c.blue), colorUnit(c.alpha)});
    changed();
}

void ofMesh::addTexCoord(float s, float t) {
    texCoords.insert(texCoords.end(), {s, t});
    changed();
}

void ofMesh::addIndex(unsigned index) {
    // Not checked against the vertices here, so indices may be added before the vertices they
    // name; drawable checks them at each draw.
    indices.push_back(index);
    changed();
}

void ofMesh::addTriangle(unsigned a, unsigned b, unsigned c) {
    indices.insert(indices.end(), {a, b, c});
    changed();
}

void ofMesh::setVertex(size_t i, const ofPoint& p) {
    // Overwriting in place leaves the counts and indices as they were, so drawable's answer cannot
    // change and changed() is not needed.
    if (i >= getNumVertices()) return;
    vertices[i * 3] = p.x;
    vertices[i * 3 + 1] = p.y;
    vertices[i * 3 + 2] = p.z;
}

void ofMesh::setColor(size_t i, const ofColor& c) {
    // Bounded by the colours, not the vertices: a vertex that was given no colour cannot get one
    // here.
    if (i >= getNumColors()) return;
    colors[i * 4] = colorUnit(c.red);
    colors[i * 4 + 1] = colorUnit(c.green);
    colors[i * 4 + 2] = colorUnit(c.blue);
    colors[i * 4 + 3] = colorUnit(c.alpha);
}

ofPoint ofMesh::getVertex(size_t i) const {
    if (i >= getNumVertices()) return ofPoint(0, 0, 0);
    return ofPoint(vertices[i * 3], vertices[i * 3 + 1], vertices[i * 3 + 2]);
}

size_t ofMesh::getNumVertices() const {
    return vertices.size() / 3;
}

size_t ofMesh::getNumColors() const {
    return colors.size() / 4;
}

size_t ofMesh::getNumTexCoords() const {
    return texCoords.size() / 2;
}

size_t ofMesh::getNumIndices() const {
    return indices.size();
}

void ofMesh::clear() {
    vertices.clear();
    colors.clear();
    texCoords.clear();
    indices.clear();
    changed();
}

void ofMesh::clearIndices() {
    // The vertices stay and are then drawn in their own order.
    indices.clear();
    changed();
}

// --- Drawing ---
// Whether the mesh can be drawn (textured when bTextured); the reason it
// cannot, once, in the log.
bool ofMesh::drawable(bool bTextured) {
    const size_t n = getNumVertices();
    const char* problem = nullptr;
    char detail[160] = "";
    // With 4 vertices, 0 or 4 colours pass and 3 are refused: the renderer gets one vertex count
    // for all the arrays, so a shorter one would be read past its end.
    if (getNumColors() != 0 && getNumColors() != n) {
        problem = "colours";
        snprintf(detail, sizeof detail, "%zu colours for %zu vertices (none or one each)", getNumColors(), n);
    } else if (bTextured && getNumTexCoords() != n) {
        problem = "texture coordinates";
        snprintf(detail, sizeof detail, "%zu texture coordinates for %zu vertices (one each)", getNumTexCoords(), n);
    } else {
        // Runs over the indices at every draw and stops at the first bad one; with 4 vertices,
        // index 3 passes and 4 is refused. Without indices the loop does nothing.
        for (size_t i = 0; i < indices.size(); i++) {
            if (indices[i] >= n) {
                problem = "indices";
                snprintf(detail, sizeof detail, "index %zu is %u, past its %zu vertices", i, indices[i], n);
                break;
            }
        }
    }
    if (!problem) return true;
    // Only the log line is held back; the draw is refused each time until the mesh is mended.
    if (!bToldBroken) {
        ofLog(OF_ERROR, "ofMesh::draw: cannot draw %s: %s; nothing drawn", kModeNames[primitiveMode], detail);
        bToldBroken = true;
    }
    return false;
}

void ofMesh::draw() {
    if (vertices.empty() || !drawable(false)) return;
    rendererDrawMesh(kModes[primitiveMode], vertices.data(), static_cast<int>(getNumVertices()),
                     colors.empty() ? nullptr : colors.data(), nullptr, 0,
                     indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

void ofMesh::draw(ofImage& image) {
    // Checked before the image is asked for its texture, so a mesh that cannot be drawn causes no
    // upload. Passing also means there is one texture coordinate pair per vertex, so texCoords
    // needs no empty case below.
    if (vertices.empty() || !drawable(true)) return;
    const unsigned texture = image.textureForDrawing();
    if (texture == 0) return;  // an empty image draws nothing (one too large has said so)
    rendererDrawMesh(kModes[primitiveMode], vertices.data(), static_cast<int>(getNumVertices()),
                     colors.empty() ? nullptr : colors.data(), texCoords.data(), texture,
                     indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

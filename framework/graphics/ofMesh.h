// Meshes: vertices with, optionally, a colour and texture coordinates each,
// and indices into them, drawn as one primitive of one mode in one draw. The
// bulk path for what is many small shapes: a thousand particles are one
// mesh of points, or of triangles, updated in place every frame.
//
// Vertices are in drawing units (the current transforms apply); colours are
// 0..255 as everywhere; texture coordinates run 0..1 across an image, (0, 0)
// its top-left corner.
#pragma once

#include "ofColor.h"
#include "ofTypes.h"

#include <cstddef>  // size_t
#include <vector>

class ofImage;

// How a mesh's vertices (or its indices, when it has any) make primitives.
enum ofPrimitiveMode {
    OF_PRIMITIVE_POINTS,          // each vertex a point of the point size
    OF_PRIMITIVE_LINES,           // each pair a line of the line width
    OF_PRIMITIVE_LINE_STRIP,      // a line through them all
    OF_PRIMITIVE_LINE_LOOP,       // and back to the first
    OF_PRIMITIVE_TRIANGLES,       // each three a filled triangle
    OF_PRIMITIVE_TRIANGLE_STRIP,  // each vertex with the two before it
    OF_PRIMITIVE_TRIANGLE_FAN,    // each vertex with the one before it and the first
};

class ofMesh {
public:
    explicit ofMesh(ofPrimitiveMode mode = OF_PRIMITIVE_TRIANGLES) : primitiveMode(mode) {}

    // --- Building ---
    void setMode(ofPrimitiveMode mode);
    ofPrimitiveMode getMode() const;
    void addVertex(const ofPoint& p);
    void addVertex(float x, float y, float z = 0);
    // The next vertex's colour (a mesh has one for every vertex, or none:
    // then it is drawn in the current colour).
    void addColor(const ofColor& c);
    // The next vertex's texture coordinates, for draw(image).
    void addTexCoord(float s, float t);
    // Indices into the vertices, in drawing order (none: the vertices in their order).
    void addIndex(unsigned index);
    void addTriangle(unsigned a, unsigned b, unsigned c);  // three indices
    // Replace vertex i's position or colour (i below the count; others are ignored).
    void setVertex(size_t i, const ofPoint& p);
    void setColor(size_t i, const ofColor& c);
    ofPoint getVertex(size_t i) const;  // (0, 0, 0) past the end
    size_t getNumVertices() const;
    size_t getNumColors() const;
    size_t getNumTexCoords() const;
    size_t getNumIndices() const;
    // Nothing left: no vertices, colours, texture coordinates or indices.
    void clear();
    void clearIndices();

    // --- Drawing ---
    // NOTE: a mesh whose colours, or texture coordinates for draw(image), are
    // neither none nor one per vertex, or an index past its vertices, draws
    // nothing and logs one OF_ERROR line (once, until the mesh changes).

    // Draw in one draw: filled or outlined as the mode says (fill mode does
    // not apply), in its colours or the current colour, blended as the style says.
    void draw();
    // The same, textured by `image` at the texture coordinates, its pixels
    // multiplied by the colours, as ofImage::draw draws them.
    void draw(ofImage& image);

private:
    bool drawable(bool bTextured);
    void changed() { bToldBroken = false; }

    ofPrimitiveMode primitiveMode;
    std::vector<float> vertices;   // x, y, z a vertex
    std::vector<float> colors;     // r, g, b, a a vertex, fractions 0..1
    std::vector<float> texCoords;  // s, t a vertex
    std::vector<unsigned> indices;
    bool bToldBroken = false;      // the error line was given for the mesh as it is
};

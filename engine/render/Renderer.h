// What the scene tree needs from a renderer. The tree hands over quads in design
// coordinates (y up, origin bottom-left); the renderer maps them to pixels and batches
// consecutive quads of one texture into one draw call.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

struct Quad {
    Vec2 corner[4];  // bottom-left, bottom-right, top-right, top-left, in design px
    float u[4];      // texture coordinates (0..1) of each corner
    float v[4];      // v grows downwards in the image, as in the image file
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // A textured quad tinted by `color` (alpha is the opacity).
    virtual void drawQuad(const Image& image, const Quad& quad, Color4B color) = 0;
    // An untextured quad of one colour.
    virtual void fillQuad(const Vec2 corner[4], Color4B color) = 0;
    // Clips later drawing to a rectangle in design px; clips nest (intersection).
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;
};

}  // namespace engine
